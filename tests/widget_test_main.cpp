// The widget tests' main: Google Test's on the offscreen platform, with one application and a map
// folder for the process (support/own_map_folder.h).
#include <gtest/gtest.h>

#include <QApplication>

#include "support/own_map_folder.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new torvex::test::OwnMapFolder);
    return RUN_ALL_TESTS();
}
