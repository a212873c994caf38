/*
 * Reads a Qt Designer .ui file with QXmlStreamReader and builds the window from it. The first
 * top-level widget element describes the window itself. Each nested widget element is created by
 * the factory for its class attribute, and each property element is parsed into a Property and
 * applied to the object that encloses it. readWidgetBody recurses along the nesting, so every
 * child is created with its enclosing widget as parent. Unknown properties and elements are
 * skipped, while an unknown class or an XML error ends the build with false.
 */
#include "app/window_description.h"

#include "kit/controls.h"
#include "kit/edit_box.h"
#include "kit/report_list.h"
#include "kit/save_dialog.h"
#include "kit/window_skin.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QXmlStreamReader>

#include <functional>
#include <map>

namespace {

using Factory = std::function<QObject *(QWidget *parent, QWidget *window)>;

// Built on first use. Each factory gets the enclosing widget and the top window; WindowSkin and
// SaveFileDialog are created on the window, all other classes on the enclosing widget.
const std::map<QString, Factory> &factories()
{
    static const std::map<QString, Factory> table = {
        {"kit::WindowSkin", [](QWidget *, QWidget *w) { return new kit::WindowSkin(w); }},
        {"kit::GroupBox", [](QWidget *p, QWidget *) { return new kit::GroupBox(p); }},
        {"kit::RadioButton", [](QWidget *p, QWidget *) { return new kit::RadioButton(p); }},
        {"kit::EditBox", [](QWidget *p, QWidget *) { return new kit::EditBox(p); }},
        {"kit::ComboBox", [](QWidget *p, QWidget *) { return new kit::ComboBox(p); }},
        {"kit::ReportList", [](QWidget *p, QWidget *) { return new kit::ReportList(p); }},
        {"kit::ProgressBar", [](QWidget *p, QWidget *) { return new kit::ProgressBar(p); }},
        {"kit::SaveFileDialog", [](QWidget *, QWidget *w) { return new kit::SaveFileDialog(w); }},
        {"QLabel", [](QWidget *p, QWidget *) { return new QLabel(p); }},
        {"QPushButton", [](QWidget *p, QWidget *) { return new QPushButton(p); }},
    };
    return table;
}

// One parsed property element: kind is the name of its value element, and only the field matching
// that kind is filled.
struct Property {
    QString name;
    QString kind; // rect, string, bool, set
    QRect rect;
    QString text;
    bool flag = false;
};

// Reads every value child of the property; when there are several, kind ends as the last one's
// name.
bool readProperty(QXmlStreamReader &xml, Property &p)
{
    p.name = xml.attributes().value("name").toString();
    while (xml.readNextStartElement()) {
        p.kind = xml.name().toString();
        if (p.kind == "rect") {
            // Missing coordinates stay 0, so a rect giving only width 100 and height 20 becomes
            // QRect(0, 0, 100, 20).
            int v[4] = {};
            const char *names[4] = {"x", "y", "width", "height"};
            while (xml.readNextStartElement()) {
                for (int i = 0; i < 4; ++i)
                    if (xml.name() == QLatin1String(names[i]))
                        v[i] = xml.readElementText().toInt();
                // readElementText leaves the reader on the end element, so only a child that
                // matched no name is still open and must be skipped.
                if (xml.isStartElement())
                    xml.skipCurrentElement();
            }
            p.rect = QRect(v[0], v[1], v[2], v[3]);
        } else if (p.kind == "string") {
            p.text = xml.readElementText();
        } else if (p.kind == "set") {
            p.text = xml.readElementText();
        } else if (p.kind == "bool") {
            // Only the exact text "true" sets the flag; "True" or "1" leave it false.
            p.flag = xml.readElementText() == "true";
        } else {
            xml.skipCurrentElement();
        }
    }
    return !xml.hasError();
}

// "Qt::AlignLeft|Qt::AlignVCenter" and the like.
Qt::Alignment alignmentOf(const QString &set)
{
    static const std::map<QString, Qt::AlignmentFlag> flags = {
        {"Qt::AlignLeft", Qt::AlignLeft},
        {"Qt::AlignRight", Qt::AlignRight},
        {"Qt::AlignHCenter", Qt::AlignHCenter},
        {"Qt::AlignTop", Qt::AlignTop},
        {"Qt::AlignBottom", Qt::AlignBottom},
        {"Qt::AlignVCenter", Qt::AlignVCenter},
        {"Qt::AlignCenter", Qt::AlignCenter},
    };
    Qt::Alignment alignment;
    // Names are split at '|' and trimmed, and unknown names are dropped: "Qt::AlignLeft | Qt::Foo"
    // gives AlignLeft alone, and an empty set gives no flags.
    for (const QString &name : set.split('|', Qt::SkipEmptyParts)) {
        auto it = flags.find(name.trimmed());
        if (it != flags.end())
            alignment |= it->second;
    }
    return alignment;
}

// Dispatches on the property name, then on the object's class; any other name or class pairing is
// ignored without error.
void applyProperty(QObject *object, const Property &p)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (p.name == "geometry") {
        if (widget)
            widget->setGeometry(p.rect);
    } else if (p.name == "windowTitle") {
        if (widget)
            widget->setWindowTitle(p.text);
    } else if (p.name == "text") {
        // EditBox is checked first, so an edit box takes its text through its own setText.
        if (auto *box = qobject_cast<kit::EditBox *>(object))
            box->setText(p.text);
        else if (auto *label = qobject_cast<QLabel *>(object))
            label->setText(p.text);
        else if (auto *button = qobject_cast<QAbstractButton *>(object))
            button->setText(p.text);
    } else if (p.name == "title") {
        if (auto *group = qobject_cast<QGroupBox *>(object))
            group->setTitle(p.text);
        else if (auto *skin = qobject_cast<kit::WindowSkin *>(object))
            skin->setTitle(p.text);
    } else if (p.name == "checked") {
        // The bool becomes the kit's 1/0 selection value.
        if (auto *radio = qobject_cast<kit::RadioButton *>(object))
            radio->setRadioSelected(p.flag ? 1 : 0);
    } else if (p.name == "alignment") {
        if (auto *label = qobject_cast<QLabel *>(object))
            label->setAlignment(alignmentOf(p.text));
    } else if (p.name == "defaultExtension") {
        if (auto *dialog = qobject_cast<kit::SaveFileDialog *>(object))
            dialog->setDialogDefaultExtension(p.text.toStdString());
    }
}

// Reads the body of a <widget> element whose object already exists.
bool readWidgetBody(QXmlStreamReader &xml, QObject *object, QWidget *window)
{
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("property")) {
            Property p;
            if (!readProperty(xml, p))
                return false;
            applyProperty(object, p);
        } else if (xml.name() == QLatin1String("widget")) {
            // The class attribute selects the factory. A widget element nested in an object that
            // is not a QWidget has no parent to use, so it fails the build.
            auto it = factories().find(xml.attributes().value("class").toString());
            auto *parent = qobject_cast<QWidget *>(object);
            if (it == factories().end() || !parent)
                return false;
            QObject *child = it->second(parent, window);
            // The child is named before its body is read, so its properties and children attach to
            // the named object.
            child->setObjectName(xml.attributes().value("name").toString());
            if (!readWidgetBody(xml, child, window))
                return false;
        } else {
            xml.skipCurrentElement();
        }
    }
    return !xml.hasError();
}

} // namespace

// Requires <ui> as the root and builds only from the first <widget> element; later widget elements
// and other children are skipped. Returns false when no widget element was found.
bool buildWindowFromDescription(QWidget *window, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&file);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("ui"))
        return false;
    bool built = false;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("widget") && !built) {
            window->setObjectName(xml.attributes().value("name").toString());
            if (!readWidgetBody(xml, window, window))
                return false;
            built = true;
        } else {
            xml.skipCurrentElement();
        }
    }
    return built && !xml.hasError();
}
