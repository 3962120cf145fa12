/*
 * Checks the order in which locateContent looks for the game's content: an explicit override, the
 * share folder beside the executable, then the build tree. Each test makes only the folders it
 * needs under its own scratch root, passes the three candidates in that order, and compares the
 * returned path or the text of the error. The executable is never created, as only its path
 * matters.
 */
#include "host/content_location.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

// A scratch tree: an installed layout (prefix/bin/stuntcar, prefix/share/stuntcar) and a
// build tree's data folder, each made valid or not per case.
class ContentLocation : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests apart, whether they run in parallel or one
        // after another.
        root = fs::temp_directory_path() / ("sc_content_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "prefix" / "bin");
    }
    void TearDown() override {
        // With an error code passed in, a failed cleanup is not thrown as a filesystem error and
        // does not fail the test.
        std::error_code ec;
        fs::permissions(root, fs::perms::all, ec);
        fs::remove_all(root, ec);
    }
    // Makes a folder that counts as content. A readable cars.json is enough, and an empty object
    // in it will do, because its values are not judged at this stage.
    fs::path content(const std::string& name) {
        const fs::path dir = root / name;
        fs::create_directories(dir);
        std::ofstream(dir / "cars.json") << "{}";
        return dir;
    }
    fs::path installed() {
        fs::create_directories(root / "prefix" / "share");
        return content("prefix/share/stuntcar");
    }
    fs::path exe() const { return root / "prefix" / "bin" / "stuntcar"; }

    fs::path root;
};

TEST_F(ContentLocation, InstalledCopyBesideTheExecutableComesBeforeTheBuildTree) {
    const fs::path share = installed();
    const fs::path tree = content("tree");
    EXPECT_EQ(game::locateContent({std::nullopt, exe(), tree}), share);
}

TEST_F(ContentLocation, BuildTreeWhenNothingIsInstalledBesideTheExecutable) {
    const fs::path tree = content("tree");
    EXPECT_EQ(game::locateContent({std::nullopt, exe(), tree}), tree);
    // An empty executable path must not stop the search from reaching the build tree.
    EXPECT_EQ(game::locateContent({std::nullopt, {}, tree}), tree);
}

TEST_F(ContentLocation, EnvironmentOverridesBoth) {
    installed();
    const fs::path tree = content("tree");
    const fs::path mine = content("mine");
    EXPECT_EQ(game::locateContent({mine.string(), exe(), tree}), mine);
}

TEST_F(ContentLocation, AWrongOverrideIsAnErrorNotAFallback) {
    // The build tree is valid here, so a silent fallback would succeed and show up as a returned
    // path.
    const fs::path tree = content("tree");
    try {
        game::locateContent({(root / "nowhere").string(), exe(), tree});
        FAIL() << "a missing STUNTCAR_CONTENT_DIR was accepted";
    } catch (const game::ContentNotFound& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find((root / "nowhere").string()), std::string::npos) << what;
        EXPECT_NE(what.find("STUNTCAR_CONTENT_DIR"), std::string::npos) << what;
        EXPECT_NE(what.find("no such folder"), std::string::npos) << what;
        EXPECT_EQ(what.find(tree.string()), std::string::npos) << "the build tree was not tried: " << what;
    }
    // An empty string still counts as an override, unlike nullopt, so this fails too instead of
    // moving on to the tree.
    EXPECT_THROW(game::locateContent({std::string(), exe(), tree}), game::ContentNotFound);
}

TEST_F(ContentLocation, NothingFoundNamesEveryPlaceAndItsProblem) {
    fs::create_directories(root / "prefix" / "share" / "stuntcar");  // installed but empty
    std::ofstream(root / "tree") << "a file, not a folder";
    try {
        game::locateContent({std::nullopt, exe(), root / "tree"});
        FAIL() << "no content folder, yet one was returned";
    } catch (const game::ContentNotFound& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find((root / "prefix" / "share" / "stuntcar").string() + " (beside the executable): no cars.json in it"),
                  std::string::npos)
            << what;
        EXPECT_NE(what.find((root / "tree").string() + " (the build tree): not a folder"), std::string::npos) << what;
    }
}

TEST_F(ContentLocation, UnreadableContentIsNamedAsSuch) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const fs::path tree = content("tree");
    ::chmod((tree / "cars.json").c_str(), 0);
    // Mode 0 is set on the file and not on its folder, so cars.json is still found and only
    // reading it fails.
    EXPECT_NE(game::contentFolderProblem(tree).find("cannot be read"), std::string::npos);
}

}  // namespace
