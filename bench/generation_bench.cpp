// Times a generation run in the real main window on the offscreen platform against the floor of
// the same loop with no widget touched, for 1,000 and 9,999 numbers.
//
// (a) floor: N x (idle message pump + makeNumber + append)
// (b) unwatched run ("否"), from the click to the time box
// (c) watched run ("是"), the same, including the list fill
#include "app/main_window.h"
#include "generator/make_number.h"
#include "generator/prefix_table.h"
#include "generator/random.h"
#include "generator/result_numbers.h"
#include "kit/controls.h"
#include "kit/edit_box.h"
#include "kit/message_box.h"
#include "kit/report_list.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double floorMs(int n)
{
    NumberList list;
    const auto start = Clock::now();
    for (int i = 0; i < n; ++i) {
        QCoreApplication::processEvents();
        list.append(makeNumber(FullRangeMode, CarrierPrefixTable.all));
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double runMs(MainWindow &window, int n, int answer)
{
    window.countBox->setEditText(std::to_string(n));
    Clock::time_point end;
    kit::messageBoxSeam::pushAnswer(answer);
    kit::messageBoxSeam::pushAnswer([&end] {
        end = Clock::now();
        return 1;
    });
    const auto start = Clock::now();
    window.startButton->click();
    if (ResultNumbers->count() != n)
        std::fprintf(stderr, "run made %d numbers, expected %d\n", ResultNumbers->count(), n);
    return std::chrono::duration<double, std::milli>(end - start).count();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    createResultNumbers();
    auto window = MainWindow::load(QStringLiteral(":/mainwindow.ui"));
    if (!window) {
        std::fprintf(stderr, "cannot load the main window\n");
        return 1;
    }
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        std::fprintf(stderr, "window not exposed\n");
    window->randomModeRadio->setRadioSelected(1);
    window->customModeRadio->setRadioSelected(0);

    const int repeats = 7;
    std::printf("%7s %12s %14s %12s %8s %8s\n", "N", "floor ms", "unwatched ms", "watched ms",
        "b/a", "c/a");
    for (int n : {1000, 9999}) {
        std::vector<double> a, b, c;
        for (int r = 0; r < repeats; ++r) {
            a.push_back(floorMs(n));
            b.push_back(runMs(*window, n, 2));
            c.push_back(runMs(*window, n, 1));
        }
        const double fa = medianOf(a), fb = medianOf(b), fc = medianOf(c);
        std::printf("%7d %12.2f %14.2f %12.2f %8.2f %8.2f\n", n, fa, fb, fc, fb / fa, fc / fa);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory: %.1f MiB\n", usage.ru_maxrss / 1024.0);
    releaseResultNumbers();
    return 0;
}
