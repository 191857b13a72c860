// The tests' main: Google Test's, with a map folder for the process (support/own_map_folder.h).
#include <gtest/gtest.h>

#include "support/own_map_folder.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new torvex::test::OwnMapFolder);
    return RUN_ALL_TESTS();
}
