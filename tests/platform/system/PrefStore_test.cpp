// The file-backed preference store: round trips, the corrupt file kept aside, and the atomic
// replace proved by killing a writer at every step of a save.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "platform/system/FilePreferenceStore.h"
#include "platform/base/Log.h"

using namespace Platform;
namespace fs = std::filesystem;

namespace {

class PrefStore : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("brindle-prefs-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(folder, fs::perms::owner_all, ec);
        fs::remove_all(folder, ec);
    }
    fs::path File() const { return folder / FilePreferenceStore::kDefaultFileName; }
    std::string Read(const fs::path& p) const {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void Write(const std::string& text) {
        fs::create_directories(folder);
        std::ofstream(File(), std::ios::binary) << text;
    }
    std::vector<fs::path> Entries() const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path folder;
};

}  // namespace

TEST_F(PrefStore, ValuesSurviveAReopen) {
    const std::pair<std::string, std::string> values[] = {
        {"user-save-values", R"([{"key":1,"value":"-12"},{"key":3,"value":"1"}])"},
        {"LANGUAGE", "pt-br"},
        {"empty", ""},
        {"quotes \" and \\ backslash", "line\nbreak\ttab"},
        {"unicode", "中文 — Tiếng Việt — русский"},
    };
    {
        FilePreferenceStore store(folder);
        EXPECT_TRUE(store.Values().empty());
        for (auto& [k, v] : values) EXPECT_TRUE(store.SetString(k, v));
        EXPECT_TRUE(store.SetString("LANGUAGE", "es"));  // replaced
    }
    FilePreferenceStore reopened(folder);
    for (auto& [k, v] : values) {
        if (k == "LANGUAGE") continue;
        EXPECT_EQ(reopened.GetString(k), v) << k;
    }
    EXPECT_EQ(reopened.GetString("LANGUAGE"), "es");
    EXPECT_FALSE(reopened.GetString("missing").has_value());
    EXPECT_FALSE(reopened.HasKey("missing"));
    EXPECT_TRUE(reopened.HasKey("empty"));
    EXPECT_EQ(ParsePreferences(Read(File())), reopened.Values()) << "the file is a JSON object of strings";
}

TEST_F(PrefStore, DeletingAKeyIsDurable) {
    {
        FilePreferenceStore store(folder);
        store.SetString("a", "1");
        store.SetString("b", "2");
        store.DeleteKey("a");
        store.DeleteKey("never-there");
    }
    FilePreferenceStore reopened(folder);
    EXPECT_FALSE(reopened.HasKey("a"));
    EXPECT_EQ(reopened.GetString("b"), "2");
}

TEST_F(PrefStore, ASaveLeavesOnlyTheFileBehind) {
    FilePreferenceStore store(folder);
    store.SetString("a", "1");
    store.SetString("a", "2");
    EXPECT_EQ(Entries(), std::vector<fs::path>{FilePreferenceStore::kDefaultFileName});
}

TEST_F(PrefStore, TextThatIsNotUtf8IsRefusedAndChangesNothing) {
    LogCapture log;
    FilePreferenceStore store(folder);
    store.SetString("ok", "1");
    EXPECT_FALSE(store.SetString("bad", std::string("\xff\xfe", 2)));
    EXPECT_FALSE(store.SetString(std::string("\xc3", 1), "v"));
    EXPECT_FALSE(store.HasKey("bad"));
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_EQ(FilePreferenceStore(folder).Values().size(), 1u);
}

TEST_F(PrefStore, ACorruptFileIsKeptAsideLoggedAndTheStoreStartsEmpty) {
    const std::string contents[] = {
        "{\"LANGUAGE\": \"es\"",             // cut short
        "not json at all",                   //
        "[\"a\", \"b\"]",                    // not an object
        "{\"LANGUAGE\": 3}",                 // not a string
        "",                                  // empty
        "{\"a\": \"1\"} trailing",           //
        std::string("\0\0\0\0", 4),        // zeros, as a torn write on some file systems leaves
    };
    for (const std::string& text : contents) {
        SCOPED_TRACE(text);
        fs::remove_all(folder);
        Write(text);
        LogCapture log;
        FilePreferenceStore store(folder);
        EXPECT_TRUE(store.Values().empty());
        ASSERT_TRUE(store.SetAside().has_value());
        EXPECT_EQ(Read(*store.SetAside()), text) << "kept byte for byte";
        EXPECT_EQ(store.SetAside()->parent_path(), folder);
        EXPECT_EQ(store.SetAside()->filename().string().rfind("prefs.json.corrupt-", 0), 0u);
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
        EXPECT_FALSE(fs::exists(File()));
        EXPECT_TRUE(store.SetString("LANGUAGE", "en"));
        EXPECT_EQ(Read(*store.SetAside()), text) << "a new save never touches the kept file";
        EXPECT_EQ(FilePreferenceStore(folder).GetString("LANGUAGE"), "en");
    }
}

TEST_F(PrefStore, TwoCorruptFilesInOneSecondAreBothKept) {
    LogCapture log;
    Write("bad one");
    FilePreferenceStore first(folder);
    Write("bad two");
    FilePreferenceStore second(folder);
    ASSERT_TRUE(first.SetAside() && second.SetAside());
    EXPECT_NE(*first.SetAside(), *second.SetAside());
    EXPECT_EQ(Read(*first.SetAside()), "bad one");
    EXPECT_EQ(Read(*second.SetAside()), "bad two");
}

TEST_F(PrefStore, LeftoverTemporaryFilesAreRemovedOnOpen) {
    Write(R"({"a":"1"})");
    std::ofstream(folder / "prefs.json.tmp-999999") << "{\"a\":\"half";
    std::ofstream(folder / "other.txt") << "keep";
    FilePreferenceStore store(folder);
    EXPECT_EQ(store.GetString("a"), "1");
    EXPECT_EQ(Entries(), (std::vector<fs::path>{"other.txt", "prefs.json"}));
}

// Another copy of the program saving into the same folder has its temporary file there for a
// moment; opening the store must not take it away. Only leftovers go: those untouched for a
// while and those whose writer's process is gone.
TEST_F(PrefStore, OpeningRemovesOnlyTemporaryFilesNoRunningCopyIsWriting) {
    // A live process other than this one: a child waiting for the end of its pipe.
    int pipeFd[2];
    ASSERT_EQ(::pipe(pipeFd), 0);
    pid_t live = ::fork();
    ASSERT_GE(live, 0);
    if (live == 0) {
        ::close(pipeFd[1]);
        char c;
        (void)!::read(pipeFd[0], &c, 1);
        ::_exit(0);
    }
    ::close(pipeFd[0]);
    pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);

    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::minutes(2);
    struct Case {
        std::string suffix;  // after "prefs.json.tmp-"
        bool stale;          // last written two minutes ago
        bool kept;
    } cases[] = {
        {std::to_string(live), false, true},  // another copy's save in progress
        {std::to_string(live), true, false},  // a live writer does not take a minute
        {std::to_string(gone), false, false},
        {"x", false, true},  // no process to ask: only its age tells
        {"x", true, false},
    };
    Write(R"({"a":"1"})");
    for (const Case& c : cases) {
        fs::path temp = folder / (TempPrefixFor(File()) + c.suffix);
        std::ofstream(temp) << "{\"a\":\"half";
        if (c.stale) fs::last_write_time(temp, longAgo);
        LogCapture log;
        FilePreferenceStore store(folder);
        EXPECT_EQ(store.GetString("a"), "1");
        EXPECT_EQ(log.Count(LogLevel::Error), 0u);
        EXPECT_EQ(fs::exists(temp), c.kept) << c.suffix << (c.stale ? " stale" : " fresh");
        fs::remove(temp);
    }
    ::close(pipeFd[1]);
    ::waitpid(live, nullptr, 0);
}

// Two copies on one folder: one saves over and over while the other opens the store over and
// over; no save of the first fails.
TEST_F(PrefStore, OpeningWhileAnotherCopySavesLosesNoSave) {
    { FilePreferenceStore(folder).SetString("k", "0"); }
    int pipeFd[2];
    ASSERT_EQ(::pipe(pipeFd), 0);
    pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        ::close(pipeFd[0]);
        FilePreferenceStore store(folder);
        char ready = 'r';
        (void)!::write(pipeFd[1], &ready, 1);
        int failed = 0;
        for (int i = 1; i <= 400; ++i) failed += !store.SetString("k", std::to_string(i));
        ::_exit(failed == 0 ? 0 : 1);
    }
    ::close(pipeFd[1]);
    char ready;
    ASSERT_EQ(::read(pipeFd[0], &ready, 1), 1);
    ::close(pipeFd[0]);
    int status = 0;
    while (::waitpid(writer, &status, WNOHANG) == 0) FilePreferenceStore reader(folder);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a save of the writer failed";
    EXPECT_EQ(FilePreferenceStore(folder).GetString("k"), "400");
}

TEST_F(PrefStore, AFailedWriteReturnsFalseAndKeepsTheValueInMemory) {
    FilePreferenceStore store(folder);
    ASSERT_TRUE(store.SetString("a", "1"));
    // A non-empty folder where this process's temporary file goes: its creation fails, even as root.
    fs::path blocker = folder / (TempPrefixFor(File()) + std::to_string(::getpid()));
    fs::create_directories(blocker);
    std::ofstream(blocker / "x") << "x";
    LogCapture log;
    EXPECT_FALSE(store.SetString("a", "2"));
    EXPECT_EQ(store.GetString("a"), "2");
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_EQ(ParsePreferences(Read(File()))->at("a"), "1") << "the old contents are intact";
}

// Setting the value the file already holds writes nothing (the game stores its values again at
// every exit); after a failed write the same value is written again.
TEST_F(PrefStore, AnUnchangedValueIsNotWrittenAgainUnlessTheLastWriteFailed) {
    FilePreferenceStore store(folder);
    int writes = 0;
    store.SetWriteHook([&writes](WriteStep s) { writes += s == WriteStep::BeforeTempWrite; });
    ASSERT_TRUE(store.SetString("a", "1"));
    EXPECT_TRUE(store.SetString("a", "1"));
    EXPECT_EQ(writes, 1);
    fs::path blocker = folder / (TempPrefixFor(File()) + std::to_string(::getpid()));
    fs::create_directories(blocker);
    std::ofstream(blocker / "x") << "x";
    LogCapture log;
    EXPECT_FALSE(store.SetString("a", "2"));
    EXPECT_FALSE(store.SetString("a", "2")) << "tried again, not taken as stored";
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << "one line while saves fail";
    fs::remove_all(blocker);
    EXPECT_TRUE(store.SetString("a", "2"));
    EXPECT_EQ(ParsePreferences(Read(File()))->at("a"), "2");
    EXPECT_TRUE(store.SetString("a", "2"));
    EXPECT_EQ(ParsePreferences(Read(File()))->at("a"), "2");
}

// Two copies of the program on one folder: a copy whose value is unchanged still writes it when
// the other copy has replaced the file since, so the file holds what the copy that saved last has.
TEST_F(PrefStore, AnUnchangedValueIsWrittenAgainWhenAnotherCopyReplacedTheFile) {
    {
        FilePreferenceStore first(folder);
        ASSERT_TRUE(first.SetString("volume", "-12"));
    }
    FilePreferenceStore early(folder);  // holds volume -12, as read
    FilePreferenceStore late(folder);
    int writes = 0;
    early.SetWriteHook([&writes](WriteStep s) { writes += s == WriteStep::BeforeTempWrite; });
    EXPECT_TRUE(early.SetString("volume", "-12"));
    EXPECT_EQ(writes, 0) << "the file is the one this store read";
    ASSERT_TRUE(late.SetString("volume", "0"));
    EXPECT_TRUE(early.SetString("volume", "-12"));
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(ParsePreferences(Read(File()))->at("volume"), "-12");
}

TEST_F(PrefStore, AFolderThatCannotBeWrittenIsReportedOnEverySave) {
    // A regular file where the folder should be: nothing can be created under it, even by root.
    fs::create_directories(folder);
    std::ofstream(folder / "blocker") << "x";
    LogCapture log;
    FilePreferenceStore store(folder / "blocker");
    EXPECT_FALSE(store.SetString("a", "1"));
    EXPECT_EQ(store.GetString("a"), "1");
    EXPECT_GE(log.Count(LogLevel::Error), 2u);  // the folder, then the save
}

// A child process saves the new contents over the old and is killed at one step of the write;
// whatever the step, the file then holds exactly the old or exactly the new contents.
TEST_F(PrefStore, AWriterKilledAtAnyStepLeavesTheOldOrTheNewContents) {
    const std::map<std::string, std::string> oldValues{{"LANGUAGE", "es"}, {"user-save-values", "[old]"}};
    const std::map<std::string, std::string> newValues{{"LANGUAGE", "es"},
                                                       {"user-save-values", std::string(20000, 'n')}};
    const WriteStep steps[] = {WriteStep::BeforeTempWrite, WriteStep::PartialTempWrite, WriteStep::AfterTempWrite,
                               WriteStep::AfterTempSync,   WriteStep::AfterRename,      WriteStep::AfterFolderSync};
    for (WriteStep step : steps) {
        SCOPED_TRACE(WriteStepName(step));
        fs::remove_all(folder);
        {
            FilePreferenceStore store(folder);
            for (auto& [k, v] : oldValues) store.SetString(k, v);
        }
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FilePreferenceStore store(folder);
            store.SetWriteHook([step](WriteStep s) {
                if (s == step) ::kill(::getpid(), SIGKILL);
            });
            store.SetString("user-save-values", newValues.at("user-save-values"));
            ::_exit(3);  // not reached: every save passes every step
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child died at the step";
        auto parsed = ParsePreferences(Read(File()));
        ASSERT_TRUE(parsed.has_value()) << "never a torn or empty file";
        bool afterRename = step == WriteStep::AfterRename || step == WriteStep::AfterFolderSync;
        EXPECT_EQ(*parsed, afterRename ? newValues : oldValues);
        // The next run opens cleanly, with no error and no leftovers.
        LogCapture log;
        FilePreferenceStore next(folder);
        EXPECT_EQ(next.Values(), *parsed);
        EXPECT_EQ(log.Count(LogLevel::Error), 0u);
        EXPECT_EQ(Entries(), std::vector<fs::path>{FilePreferenceStore::kDefaultFileName});
    }
}

// The same without hooks: a child saves two alternating contents in a loop and is killed at a
// random moment, many times over.
TEST_F(PrefStore, AWriterKilledAtRandomMomentsNeverLeavesATornFile) {
    const std::string a(5000, 'a'), b(9000, 'b');
    {
        FilePreferenceStore store(folder);
        store.SetString("k", a);
    }
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> delayUs(0, 3000);
    int sawA = 0, sawB = 0;
    for (int round = 0; round < 40; ++round) {
        int pipeFd[2];
        ASSERT_EQ(::pipe(pipeFd), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFd[0]);
            FilePreferenceStore store(folder);
            char ready = 'r';
            (void)!::write(pipeFd[1], &ready, 1);
            for (int i = 0;; ++i) store.SetString("k", i % 2 ? a : b);
        }
        ::close(pipeFd[1]);
        char ready;
        ASSERT_EQ(::read(pipeFd[0], &ready, 1), 1);
        ::close(pipeFd[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        auto parsed = ParsePreferences(Read(File()));
        ASSERT_TRUE(parsed.has_value()) << "round " << round;
        ASSERT_EQ(parsed->size(), 1u);
        const std::string& v = parsed->at("k");
        ASSERT_TRUE(v == a || v == b) << "round " << round;
        (v == a ? sawA : sawB)++;
    }
    EXPECT_EQ(sawA + sawB, 40);
}

TEST(PreferenceFormat, SerializeAndParseAgree) {
    std::map<std::string, std::string> v{{"a", "1"}, {"b", "x\"y"}, {"", "empty key"}};
    EXPECT_EQ(ParsePreferences(SerializePreferences(v)), v);
    EXPECT_EQ(SerializePreferences({}), "{}");
    EXPECT_EQ(ParsePreferences("{}")->size(), 0u);
    EXPECT_FALSE(ParsePreferences("{\"a\": null}").has_value());
    EXPECT_FALSE(ParsePreferences("\"string\"").has_value());
}

// A full disk fails every save: one line while they fail, however many values are set, and a
// new line only after a save has worked again in between.
TEST_F(PrefStore, FailedSavesLogOneLineUntilASaveWorksAgain) {
    FilePreferenceStore store(folder);
    ASSERT_TRUE(store.SetString("a", "1"));
    LogCapture log;
    // The folder becomes a file: no temporary file can be made beside the preferences.
    fs::remove_all(folder);
    std::ofstream(folder) << "not a folder";
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(store.SetString("k" + std::to_string(i), "v"));
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_NE(log.Lines()[0].text.find("Preferences not saved"), std::string::npos);

    fs::remove(folder);
    fs::create_directories(folder);
    EXPECT_TRUE(store.SetString("b", "2"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    fs::remove_all(folder);
    std::ofstream(folder) << "not a folder";
    EXPECT_FALSE(store.SetString("c", "3"));
    EXPECT_FALSE(store.SetString("d", "4"));
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    fs::remove(folder);
}
