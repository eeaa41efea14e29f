// The loading line and the closing text as the console receives them: the dots one at a
// time with their pauses, the centring of the closing rows, and Ctrl-Break at a dot.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "harness/test_machine.h"
#include "intro/intro.h"
#include "intro/text_screens.h"
#include "machine/random.h"
#include "support/timing.h"

namespace tovel {
namespace {

// Runs the loading and closing screens on test machines and compares the console text and its
// timing with fixed expectations. RunLoadingScreen schedules one look per tick before the program
// starts, and the loading tests use the dot ticks it collects. The expected pauses come from a
// second generator that must draw in the same order as the screen. Rows and the two space counters
// take the closing text apart for the layout checks. The last test runs each screen alone through
// ConsoleOf, then expects a whole run to write exactly those two texts.
constexpr int kDots = 20;
constexpr std::size_t kBannerLength = 31;
const std::string kLoading = "Loading";
constexpr std::int64_t kLastProbedTick = 200;  // well past 20 pauses of at most 5 ticks

struct LoadingRun {
    std::string console;
    std::vector<std::int64_t> dotTicks;  // the tick in which each dot was first on the console
    std::int64_t endTick = 0;
};

// Runs LoadingScreen and looks at the console in the middle of every tick, so a dot that is
// written at the start of a tick shows in that tick's look.
LoadingRun RunLoadingScreen() {
    test::TestMachine tm;
    LoadingRun run;
    // The banner, its line break and "Loading" take 31 + 1 + 7 = 39 characters, so a console of 42
    // characters holds 3 dots.
    const std::size_t prefix = kBannerLength + 1 + kLoading.size();
    const pc::Nanos halfTick = pc::TickTime(1) / 2;
    for (std::int64_t tick = 0; tick <= kLastProbedTick; ++tick) {
        // The callback fills run and reads tm by reference, so both must outlive the program run
        // below. The tick is captured by value because the loop changes it.
        tm.machine.Schedule(pc::TickTime(tick) + halfTick, [&run, &tm, prefix, tick](pc::Machine&) {
            const std::size_t size = tm.host.console().size();
            // The sizes are unsigned: without the comparison, a console still shorter than the
            // prefix would wrap round to a huge dot count.
            const std::size_t dots = size > prefix ? size - prefix : 0;
            while (run.dotTicks.size() < dots) run.dotTicks.push_back(tick);
        });
    }
    const pc::ProgramEnd end = test::RunProgram(LoadingScreen);
    EXPECT_EQ(end.code, 0);
    run.console = tm.host.console();
    run.endTick = tm.machine.ticks();
    return run;
}

TEST(LoadingScreen, BannerThenLoadingAndTwentyDotsWithoutALineBreak) {
    const LoadingRun run = RunLoadingScreen();
    const std::size_t lineBreak = run.console.find('\n');
    // A missing line break would make the substr calls below meaningless, so the test stops here.
    ASSERT_EQ(lineBreak, kBannerLength) << run.console;
    const std::string banner = run.console.substr(0, lineBreak);
    EXPECT_NE(banner.find("Tovel"), std::string::npos) << banner;
    EXPECT_TRUE(std::regex_search(banner, std::regex("Tovel [0-9]{4}$"))) << banner;
    EXPECT_EQ(run.console.substr(lineBreak + 1), kLoading + std::string(kDots, '.'))
        << "the cursor stays right after the last dot";
}

TEST(LoadingScreen, EachDotIsShownBeforeItsPause) {
    const LoadingRun run = RunLoadingScreen();
    ASSERT_EQ(run.dotTicks.size(), static_cast<std::size_t>(kDots));
    // Each pause is DelayMs of a never-seeded draw from 0..199: 1 to 5 ticks, the same
    // draws on every run.
    pc::RandomGenerator random;
    // The first dot is expected in tick 0, before any pause. Each later dot is due after the sum
    // of the pauses before it.
    std::int64_t tick = 0;
    for (int dot = 0; dot < kDots; ++dot) {
        EXPECT_EQ(run.dotTicks[dot], tick)
            << "dot " << dot + 1 << " was not shown before its pause";
        // One draw per dot, made after the dot is checked. An extra or missing draw here would
        // shift all the later expectations.
        tick += DelayTicks(random.Next(200));
    }
    EXPECT_EQ(run.endTick, tick) << "the screen returns after the last dot's pause";

    std::set<std::int64_t> pauses;
    // Twenty dots have 19 gaps between them. The pause after the last dot is not among these and
    // is covered by the endTick check.
    for (int dot = 1; dot < kDots; ++dot) pauses.insert(run.dotTicks[dot] - run.dotTicks[dot - 1]);
    EXPECT_GT(pauses.size(), 1u) << "the dots come at irregular intervals";
    EXPECT_GE(*pauses.begin(), 1);
    EXPECT_LE(*pauses.rbegin(), 5);
}

TEST(LoadingScreen, EveryRunHasTheSamePauses) {
    const LoadingRun first = RunLoadingScreen();
    const LoadingRun second = RunLoadingScreen();
    EXPECT_EQ(first.dotTicks, second.dotTicks);
    EXPECT_EQ(first.endTick, second.endTick);
}

// The break is requested during the pause after the sixth dot. The undisturbed reference run
// supplies the times, which hold for the second machine because the pauses repeat from run to run.
TEST(LoadingScreen, CtrlBreakEndsTheRunAtTheNextDot) {
    const LoadingRun reference = RunLoadingScreen();
    constexpr int kDotsBeforeBreak = 6;
    // Index 5 is the sixth dot. Half a tick later it is already on the console, and the seventh is
    // at least half a tick away.
    const pc::Nanos breakTime =
        pc::TickTime(reference.dotTicks[kDotsBeforeBreak - 1]) + pc::TickTime(1) / 2;
    const pc::Nanos nextDot = pc::TickTime(reference.dotTicks[kDotsBeforeBreak]);

    test::TestMachine tm;
    tm.machine.Schedule(breakTime, [](pc::Machine& m) { m.RequestBreak(); });
    const pc::ProgramEnd end = test::RunProgram(LoadingScreen);
    EXPECT_EQ(end.code, 255);
    // The clock stands at the seventh dot's time although that dot was not written, so the pause
    // ran to its end first.
    EXPECT_EQ(tm.machine.now(), nextDot) << "the break acts at the next dot, not before";
    const std::size_t lineBreak = tm.host.console().find('\n');
    EXPECT_EQ(tm.host.console().substr(lineBreak + 1),
              kLoading + std::string(kDotsBeforeBreak, '.') + "^C\n");
}

// Splits the text at line breaks and drops the breaks. A final line break adds no empty row, while
// two in a row give an empty one: "a\n\nb\n" becomes "a", "" and "b".
std::vector<std::string> Rows(const std::string& text) {
    std::vector<std::string> rows;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        rows.push_back(text.substr(start, end - start));
    if (start != text.size()) rows.push_back(text.substr(start));  // an unfinished row
    return rows;
}

std::size_t LeadingSpaces(const std::string& row) {
    // A blank or empty row has no non-space character, so find_first_not_of returns npos and the
    // minimum turns that into the row's length.
    return std::min(row.find_first_not_of(' '), row.size());
}
std::size_t TrailingSpaces(const std::string& row) {
    const std::size_t last = row.find_last_not_of(' ');
    // For "ab  " the last non-space is at index 1 and the size is 4, which gives 4 - 1 - 1 = 2.
    return last == std::string::npos ? row.size() : row.size() - 1 - last;
}

TEST(ClosingMessage, TwentyRowsCentredAndPlain) {
    test::TestMachine tm;
    ClosingMessage();
    const std::string& console = tm.host.console();
    ASSERT_FALSE(console.empty());
    EXPECT_EQ(console.back(), '\n') << "the cursor ends at column 1 of row 21";
    const std::vector<std::string> rows = Rows(console);
    // The checks below index rows directly up to rows[19], so a wrong count has to end the test
    // here.
    ASSERT_EQ(rows.size(), 20u) << "20 rows, no scrolling";

    struct Row {
        int number;
        std::string text;  // the quoted text, or empty for our own wording
        std::size_t length;
        std::size_t before;  // spaces in front, for the centred rows
    };
    // The spaces in front are (79 - length) / 2 rounded down, and an odd space goes to the end.
    // Row 1 has 79 - 40 = 39 to share, 19 before and 20 after. Row 11 is absent because it is
    // empty.
    const std::vector<Row> centred = {
        {1, "", 40, 19},
        {2, "", 27, 26},
        {3, "---", 3, 38},
        {4, "We're going to give away a c00l Tovel", 37, 21},
        {5, "T-shirt with the signatures of all Tovel members!", 49, 15},
        {6, "To have a chance of getting this awesome one-time-only", 54, 12},
        {7, "prize all you've gotta do is to send us a postcard", 50, 14},
        {8, "of your very own hometown and tell us what you like", 51, 14},
        {9, "about our productions! And remember - include your", 50, 14},
        {10, "address if you want to receive the prize...", 43, 18},
        {12, "The chance of winning the T-shirt is 1/(all the guys who sent a card)", 69, 5},
    };
    for (const Row& r : centred) {
        const std::string& row = rows[r.number - 1];
        EXPECT_EQ(row.size(), 79u) << "row " << r.number;
        EXPECT_EQ(LeadingSpaces(row), r.before) << "row " << r.number;
        // Together with the width of 79 this fixes the text's length, also for the rows whose
        // wording is not quoted.
        EXPECT_EQ(TrailingSpaces(row), 79 - r.length - r.before) << "row " << r.number;
        if (!r.text.empty()) {
            EXPECT_EQ(row.substr(r.before, r.length), r.text) << "row " << r.number;
        }
    }
    EXPECT_NE(rows[0].find("Tovel"), std::string::npos) << "the title names the group";
    EXPECT_EQ(rows[1].substr(26).find("Tovel"), 0u) << "the founding date starts with the group";

    EXPECT_EQ(rows[10], "");
    EXPECT_EQ(rows[12], "");
    EXPECT_EQ(rows[13], "Just send your card to:");
    const std::string address(24, ' ');
    EXPECT_EQ(rows[14], address + "Tovel");
    // Row numbers count from 1, and the lengths include the 24 spaces of indentation: row 16 is 39
    // long, so its text has 15 characters.
    const std::vector<std::pair<int, std::size_t>> addressRows = {
        {16, 39}, {17, 40}, {18, 51}, {19, 51}, {20, 53}};
    for (const auto& [number, length] : addressRows) {
        const std::string& row = rows[number - 1];
        EXPECT_EQ(row.size(), length) << "row " << number;
        EXPECT_EQ(LeadingSpaces(row), 24u) << "row " << number << " starts in column 25";
    }
    EXPECT_EQ(rows[18].substr(24, 7), "email: ");
    EXPECT_EQ(rows[19].substr(24, 15), "FAX Partyline: ");
    // The indentation and the label take 24 + 15 = 39 characters, so index 39 is the first one of
    // the number.
    EXPECT_EQ(rows[19][39], '+') << "the fax number in international form";
}

// The console text of one screen run alone on a fresh machine.
std::string ConsoleOf(void (*screen)()) {
    // A machine of its own means the console holds this screen's text and nothing else.
    test::TestMachine tm;
    screen();
    return tm.host.console();
}

// Reports the console's length when the display goes back to text mode.
class TextModeWatch : public pc::MachineObserver {
  public:
    // Keeps a reference to the host, which must therefore outlive the watch.
    explicit TextModeWatch(const hosts::HeadlessHost& host) : host_(host) {}
    void OnVideoMode(pc::Nanos, std::uint8_t mode) override {
        // A later return to text mode overwrites the value, so the last one counts. It stays 0 if
        // text mode is never reported.
        if (mode == pc::kModeText) consoleAtTextMode = host_.console().size();
    }
    std::size_t consoleAtTextMode = 0;

  private:
    const hosts::HeadlessHost& host_;
};

TEST(TextScreens, AWholeRunWritesTheLoadingLineThenTheClosingTextAfterTheGraphics) {
    const std::filesystem::path data = test::DataDirectory();
    if (!std::filesystem::exists(data / "kzo-mupt.001"))
        GTEST_SKIP() << "the intro's data files are not built in " << data;

    const std::string loading = ConsoleOf(LoadingScreen);
    const std::string closingText = ConsoleOf(ClosingMessage);

    test::TestMachine tm(pc::MachineConfig{.dataDirectory = data});
    TextModeWatch watch(tm.host);
    tm.machine.AddObserver(&watch);
    const pc::ProgramEnd end = test::RunProgram(RunIntro);
    // The watch is declared after tm and so is destroyed first. Removing it here leaves the
    // machine no pointer to a dead observer.
    tm.machine.RemoveObserver(&watch);
    ASSERT_EQ(end.code, 0) << end.message;
    // Exact equality also rules out any extra separator between the two texts.
    EXPECT_EQ(tm.host.console(), loading + closingText);
    EXPECT_EQ(watch.consoleAtTextMode, loading.size()) << "nothing is written in graphics mode";
}

}  // namespace
}  // namespace tovel
