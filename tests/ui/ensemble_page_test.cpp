// The debrief's "How sure?" page: its variants run beside the window's event loop and give the
// figures torvex-run gives; a page closed while they run stops them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QSpinBox>
#include <QTimer>
#include <memory>

#include "review/ensemble.h"
#include "support/lesson_builder.h"
#include "ui/qt/debrief_ensemble.h"

namespace torvex::test {
namespace {

// A grass fire pushed east for 40 minutes; a crew builds a line east of it from the first minute.
EnsembleInput GrassFire() {
    EnsembleInput in;
    in.lessonName = "grass.fgl";
    in.programDir = TORVEX_PROGRAM_DIR;
    in.lesson = LessonBuilder().Crew().Ignition(780, 128, 128).Arrival(780).End(820).Bytes();
    std::string error;
    EXPECT_TRUE(ParseActions(R"([{"minute": 1, "do": "crew", "resource": "Crew 1", "points": [[272, 230], [272, 282]]}])",
                             in.plan, &error))
        << error;
    return in;
}

TEST(EnsemblePageTest, RunsBesideTheWindowAndShowsWhatTheRunnerGives) {
    EnsemblePage page(GrassFire(), 2);
    page.Variants()->setValue(6);
    int turns = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++turns; });
    tick.start(5);
    QSignalSpy finished(&page, &EnsemblePage::finished);
    page.RunButton()->click();
    // The click came back before the variants were done: they run on threads of their own.
    EXPECT_FALSE(page.RunButton()->isEnabled());
    EXPECT_FALSE(page.Result());
    EXPECT_FALSE(page.Progress()->isHidden());
    ASSERT_TRUE(finished.wait(120000));
    EXPECT_GT(turns, 0);
    ASSERT_TRUE(page.Result()) << page.Figures()->text().toStdString();
    EXPECT_TRUE(page.RunButton()->isEnabled());
    EXPECT_TRUE(page.Progress()->isHidden());
    EXPECT_TRUE(page.Figures()->text().contains("Hectares saved"));
    EXPECT_FALSE(page.PlanMap()->pixmap().isNull());
    EXPECT_FALSE(page.UnfoughtMap()->pixmap().isNull());

    // The figures torvex-run's default seed gives, whatever the threads.
    EnsembleOptions options;
    options.count = 6;
    options.jobs = 1;
    EnsembleResult alone;
    std::string error;
    ASSERT_TRUE(RunEnsemble(GrassFire(), options, alone, &error)) << error;
    const EnsembleResult& shown = page.Result()->result;
    ASSERT_EQ(shown.variants.size(), alone.variants.size());
    for (size_t i = 0; i < alone.variants.size(); ++i) {
        EXPECT_EQ(shown.variants[i].planTenths, alone.variants[i].planTenths) << i;
        EXPECT_EQ(shown.variants[i].unfoughtTenths, alone.variants[i].unfoughtTenths) << i;
    }
    EXPECT_EQ(shown.planBurned, alone.planBurned);
    const SpreadFigures saved = Spread(alone, EnsembleFigure::Saved);
    EXPECT_TRUE(page.Figures()->text().contains(QString::fromStdString(FigureText(EnsembleFigure::Saved, saved.median))));
}

TEST(EnsemblePageTest, APageClosedWhileItRunsStopsItsWorkers) {
    auto page = std::make_unique<EnsemblePage>(GrassFire(), 2);
    page->Variants()->setValue(200);
    const std::shared_ptr<const EnsemblePage::Work> work = page->WorkState();
    page->RunButton()->click();
    EXPECT_TRUE(work->running);
    ASSERT_TRUE(QTest::qWaitFor([&] { return work->variantsDone > 0; }, 120000));
    page.reset();
    // The close came back with the workers ended, after the variants they were on rather than all 200.
    EXPECT_FALSE(work->running);
    const int doneAtClose = work->variantsDone;
    EXPECT_LT(doneAtClose, 200);
    QCoreApplication::processEvents();  // the gone page's queued progress is dropped
    EXPECT_EQ(work->variantsDone, doneAtClose);
}

}  // namespace
}  // namespace torvex::test
