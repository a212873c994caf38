#include "kit/message_box.h"

#include "kit/text.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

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

// The box itself: the text, one row of buttons; done(n) with the button's number, 0 from the
// close button or Escape.
class MessageDialog : public QDialog {
public:
    MessageDialog(
        const QString &text, int style, const QString &title, const MessageBoxOptions &options)
        : QDialog(options.owner)
        , timeoutMs_(options.timeoutMs)
        , tick_(this)
        , timeout_(this)
    {
        timeout_.setObjectName(QStringLiteral("timeOut"));
        setWindowTitle(title);
        setWindowFlag(Qt::WindowContextHelpButtonHint, false);

        auto *label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(options.width < 0);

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
        layout->addWidget(label);
        layout->addLayout(buttons);

        if (options.width < 0)
            setFixedWidth(-options.width);
        else if (options.width > 0)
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
        return exec();
    }

private:
    void showSecondsLeft()
    {
        if (!defaultButton_)
            return;
        qint64 left = timeoutMs_ - clock_.elapsed();
        qint64 seconds = left > 0 ? (left + 999) / 1000 : 0;
        buttons_[static_cast<size_t>(defaultButton_ - 1)]->setText(
            defaultCaption_ + QStringLiteral(" (%1秒)").arg(seconds));
    }

    std::vector<QPushButton *> buttons_;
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
