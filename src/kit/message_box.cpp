#include "kit/message_box.h"

#include "kit/destroyed_window_watch.h"
#include "kit/text.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <deque>

namespace kit {

namespace {

std::deque<std::function<int()>> &queuedAnswers()
{
    static std::deque<std::function<int()>> answers;
    return answers;
}

std::vector<ShownMessageBox> &shownBoxes()
{
    static std::vector<ShownMessageBox> boxes;
    return boxes;
}

int &recorders()
{
    static int count = 0;
    return count;
}

std::vector<const char *> buttonCaptions(int style)
{
    switch (style) {
    case 1:
        return {"确定", "取消"};
    case 2:
        return {"放弃", "重试", "忽略"};
    case 3:
        return {"取消", "是", "否"};
    case 4:
        return {"是", "否"};
    case 5:
        return {"重试", "取消"};
    default:
        return {"确定"};
    }
}

// Word wrap breaks a line only where a word may end, and cuts off a piece wider than the line (a
// long folder name in a path). Such a piece gets a zero-width break opportunity between each of
// its characters, so that it wraps onto further lines instead.
QString breakOverlongPieces(const QString &text, const QFontMetrics &metrics, int width)
{
    QString result;
    QTextBoundaryFinder pieces(QTextBoundaryFinder::Line, text);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = pieces.toNextBoundary();
        if (end < 0)
            end = text.size();
        const QString piece = text.mid(start, end - start);
        if (metrics.horizontalAdvance(piece.trimmed()) <= width) {
            result += piece;
        } else {
            QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, piece);
            qsizetype from = 0;
            for (qsizetype to = characters.toNextBoundary(); to > 0;
                 to = characters.toNextBoundary()) {
                if (from > 0)
                    result += QChar(0x200B);
                result += piece.mid(from, to - from);
                from = to;
            }
        }
        start = end;
    }
    return result;
}

// The box itself: the text, one row of buttons; done(n) with the button's number, 0 from the
// close button or Escape.
class MessageDialog : public QDialog {
public:
    MessageDialog(
        const QString &text, int style, const QString &title, const MessageBoxOptions &options)
        // A title and a close button only: no minimize, maximize or help button.
        : QDialog(options.owner,
            Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
        , fixedWidth_(options.width < 0 ? -options.width : 0)
        , timeoutMs_(options.timeoutMs)
        , tick_(this)
        , timeout_(this)
    {
        timeout_.setObjectName(QStringLiteral("timeOut"));
        setWindowTitle(title);

        label_ = new QLabel(text, this);
        label_->setTextFormat(Qt::PlainText);

        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        std::vector<const char *> captions = buttonCaptions(style);
        for (size_t i = 0; i < captions.size(); ++i) {
            int number = static_cast<int>(i) + 1;
            auto *button = new QPushButton(QString::fromUtf8(captions[i]), this);
            connect(button, &QPushButton::clicked, this, [this, number] { done(number); });
            buttons->addWidget(button);
            buttons_.push_back(button);
        }
        buttons->addStretch();

        auto *layout = new QVBoxLayout(this);
        layout->addWidget(label_);
        layout->addLayout(buttons);

        if (options.width > 0)
            setMinimumWidth(options.width);

        if (options.defaultButton >= 1
            && options.defaultButton <= static_cast<int>(buttons_.size()))
            defaultButton_ = options.defaultButton;
        QPushButton *focused
            = buttons_[static_cast<size_t>(defaultButton_ ? defaultButton_ - 1 : 0)];
        focused->setDefault(true);
        focused->setFocus();
        defaultCaption_ = focused->text();

        if (timeoutMs_ > 0) {
            connect(&tick_, &QTimer::timeout, this, &MessageDialog::showSecondsLeft);
            connect(&timeout_, &QTimer::timeout, this, [this] { done(defaultButton_); });
            timeout_.setSingleShot(true);
            timeout_.setTimerType(Qt::PreciseTimer);
            tick_.setTimerType(Qt::PreciseTimer);
        }
    }

    int run()
    {
        if (timeoutMs_ > 0) {
            clock_.start();
            showSecondsLeft();
            tick_.start(1000);
            timeout_.start(timeoutMs_);
        }
        fixSize();
        // Another program may destroy the box's window: the box then counts as closed.
        DestroyedWindowWatch watch(this);
        return exec();
    }

private:
    // Laid out with the countdown caption in place, then fixed, so that the window manager
    // offers no resizing. A fixed width wraps the text, and so does the width of the screen for a
    // text that needs more: the height is the one its lines need at that width, which the
    // window's own size hint does not give.
    void fixSize()
    {
        layout()->activate();
        const int widest = widestOnScreen();
        int width = fixedWidth_;
        if (width == 0) {
            // The width its text needs on one line, or the minimum asked for when more.
            if (qMax(sizeHint().width(), minimumWidth()) <= widest) {
                adjustSize();
                setFixedSize(size());
                return;
            }
            width = widest;
        }
        width = qMin(width, widest);
        const QMargins margins = layout()->contentsMargins();
        label_->ensurePolished();
        label_->setWordWrap(true);
        label_->setText(breakOverlongPieces(
            label_->text(), label_->fontMetrics(), width - margins.left() - margins.right()));
        layout()->activate();
        setFixedSize(width, layout()->totalHeightForWidth(width));
    }

    // The width of the owner's screen, or of the primary one, that windows may take, less the
    // window manager's frame. Where the platform does not know this box's frame before it is
    // shown, the widest frame of the program's shown windows stands in for it.
    int widestOnScreen()
    {
        const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
        QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return QWIDGETSIZE_MAX;
        create();
        const QMargins own = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        int frame = own.left() + own.right();
        const auto windows = QApplication::topLevelWidgets();
        for (const QWidget *shown : windows) {
            if (shown != this && shown->isVisible())
                frame = qMax(frame, shown->frameGeometry().width() - shown->width());
        }
        return screen->availableGeometry().width() - frame;
    }

    void showSecondsLeft()
    {
        if (!defaultButton_)
            return;
        qint64 left = timeoutMs_ - clock_.elapsed();
        qint64 seconds = left > 0 ? (left + 999) / 1000 : 0;
        buttons_[static_cast<size_t>(defaultButton_ - 1)]->setText(
            defaultCaption_ + QStringLiteral(" (%1秒)").arg(seconds));
    }

    QLabel *label_ = nullptr;
    std::vector<QPushButton *> buttons_;
    int fixedWidth_ = 0;
    int defaultButton_ = 0;
    QString defaultCaption_;
    int timeoutMs_ = 0;
    QElapsedTimer clock_;
    QTimer tick_;
    QTimer timeout_;
};

} // namespace

int kitMessageBox(
    const std::string &text, int style, const std::string &title, const MessageBoxOptions &options)
{
    if (recorders() > 0)
        shownBoxes().push_back(ShownMessageBox{text, style, title, options});
    auto &answers = queuedAnswers();
    if (!answers.empty()) {
        std::function<int()> answer = std::move(answers.front());
        answers.pop_front();
        return answer ? answer() : 0;
    }

    QString shownText = toShownQString(text);
    shownText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // On the heap: an owner destroyed while the box is open takes the box with it.
    QPointer<MessageDialog> box
        = new MessageDialog(shownText, style, toShownQString(title), options);
    int result = box->run();
    delete box.data();
    return result;
}

namespace messageBoxSeam {

void pushAnswer(int answer)
{
    queuedAnswers().push_back([answer] { return answer; });
}

void pushAnswer(std::function<int()> answer)
{
    queuedAnswers().push_back(std::move(answer));
}

void clear()
{
    queuedAnswers().clear();
}

int pendingAnswers()
{
    return static_cast<int>(queuedAnswers().size());
}

Recorder::Recorder()
{
    ++recorders();
}

Recorder::~Recorder()
{
    if (--recorders() == 0)
        std::vector<ShownMessageBox>().swap(shownBoxes());
}

const std::vector<ShownMessageBox> &shown()
{
    return shownBoxes();
}

void clearShown()
{
    shownBoxes().clear();
}

} // namespace messageBoxSeam

} // namespace kit
