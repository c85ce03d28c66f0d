/*
 * Checks how edition files, TOML texts that each describe one program to run, are read into
 * editions and gathered into a table. Most tests build a temporary folder, write a known good text
 * or a changed copy of it there, and compare the fields read or the exact error message. The
 * parameterized cases change one fragment of that good text each, so its wording and line order
 * matter to them. The later tests cover nesting depth, also on a small stack in a child process,
 * and how a table orders its editions, refuses a name used twice and turns away paths that are no
 * edition file.
 */
#include "suite/editions/edition_file.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "suite/editions/editions.h"

namespace suite {
namespace {

// A temporary folder holding edition files, with an executable "mine" beside them.
class EditionFolder {
 public:
  // Makes a fresh folder for the running test. The process id keeps test processes that run at the
  // same time apart, and the test name keeps the tests of one process apart. It must be built
  // inside a test body, because current_test_info() is null while no test runs.
  EditionFolder() {
    std::string name = "vantrel-edition-files-" + std::to_string(getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The name of a parameterized test holds a slash, as in
    // "NamesTheFileTheKeyAndWhatWasExpected/NotToml". Left in, it would make two nested folders,
    // of which the destructor would remove only the inner one.
    std::ranges::replace(name, '/', '-');
    path_ = std::filesystem::temp_directory_path() / name;
    // A run that was cut short may have left a folder of the same name, since process ids are used
    // again; its files would otherwise be read along with the new ones.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    // The file has to exist before its permissions are set, as permissions() throws for a missing
    // path. The good text names this file as its program, and a program that is not there is
    // refused.
    write("mine", "#!/bin/sh\n");
    std::filesystem::permissions(path_ / "mine", std::filesystem::perms::owner_all);
  }
  ~EditionFolder() { std::filesystem::remove_all(path_); }
  // The object owns the folder on disk. A copy would remove it on destruction while the other
  // object still used it.
  EditionFolder(const EditionFolder&) = delete;
  EditionFolder& operator=(const EditionFolder&) = delete;

  // Creates the file or replaces its whole content, so a test may write the same name again and
  // again. The stream is a temporary that closes at the end of its statement, so the content is on
  // disk before the path is returned. Binary mode keeps control bytes and line ends as given.
  std::filesystem::path write(std::string_view name, std::string_view content) const {
    const auto file = path_ / name;
    std::ofstream(file, std::ios::binary) << content;
    return file;
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

constexpr std::string_view kGood = R"(name = "mine"
family = "own"
design = "arena"
program = "mine"
report = "plain"
list_box = "ListBox1"

[buttons]
bench = "bBenchCreate"
)";

TEST(EditionFile, ReadsEveryKey) {
  const EditionFolder folder;
  // Gives each key a value that differs from its default, and mixes the two spellings of a control
  // id: a number for list_box and bench, a text for create. Both must come out as text.
  const auto file = folder.write("mine.toml", R"(name = "mine-2.0_a"
family = "own"
design = "arena"
program = "mine"
arguments = ["--budget", "1000"]
order = 3
entries = 5000
microbenchmark = "examples/mine-bench"
report = "kestle"
list_box = 1003

[buttons]
create = "1005"
bench = 1006

[environment]
MINE_SEED = "7"

[phases]
construction = "Mine::fill"
find = "Mine::find"
destruction = "Mine::release"
)");
  const auto read = readEditionFile(file);
  const auto& edition = read.edition;
  EXPECT_EQ(edition.name, "mine-2.0_a");
  EXPECT_EQ(edition.family, "own");
  EXPECT_EQ(edition.design, "arena");
  EXPECT_EQ(edition.program, folder.path() / "mine");
  // The folder passed in counts only for an edition's own twin; a program of the user's keeps the
  // path found beside the edition file.
  EXPECT_EQ(edition.programPath("/twins"), folder.path() / "mine");
  EXPECT_EQ(edition.arguments, (std::vector<std::string>{"--budget", "1000"}));
  // The order is a field of the result of reading and not of the edition, as it serves only to
  // place the edition in a table.
  EXPECT_EQ(read.order, 3);
  EXPECT_EQ(edition.benchEntries, 5000U);
  // No such file was written to the folder, so this also shows that a missing microbenchmark does
  // not stop the reading, unlike a missing program.
  EXPECT_EQ(edition.microbenchmark, folder.path() / "examples/mine-bench");
  EXPECT_EQ(edition.format, ReportFormat::HoursMillis);
  EXPECT_EQ(edition.listBox, "1003");
  EXPECT_EQ(edition.createButton, "1005");
  EXPECT_EQ(edition.benchButton, "1006");
  // Each entry of the table becomes one "NAME=value" text.
  EXPECT_EQ(edition.environment, (std::vector<std::string>{"MINE_SEED=7"}));
  EXPECT_EQ(edition.phaseFunctions.construction, "Mine::fill");
  EXPECT_EQ(edition.phaseFunctions.find, "Mine::find");
  EXPECT_EQ(edition.phaseFunctions.destruction, "Mine::release");
  EXPECT_EQ(edition.source, file);
}

TEST(EditionFile, LeavesOutWhatIsNotGiven) {
  const EditionFolder folder;
  auto content = std::string(kGood);
  // The fragment program = "mine" is 16 characters long with its quotes, so exactly that is
  // replaced and the line end after it stays.
  content.replace(content.find("program = \"mine\""), 16, "twin = \"examples/mine\"");
  const auto read = readEditionFile(folder.write("mine.toml", content));
  // A twin is kept relative and joined to the folder the caller passes, and no file has to exist
  // there for the reading to succeed.
  EXPECT_EQ(read.edition.programPath("/twins"), "/twins/examples/mine");
  EXPECT_EQ(read.edition.createButton, "");
  EXPECT_EQ(read.edition.format, ReportFormat::Plain);
  EXPECT_EQ(read.edition.benchEntries, 1000000U);
  EXPECT_FALSE(read.edition.phaseFunctions.known());
  // A missing order is held as no value rather than as 0, which the file may not give either.
  EXPECT_FALSE(read.order);
  EXPECT_TRUE(read.edition.arguments.empty());
  EXPECT_TRUE(read.edition.environment.empty());
  EXPECT_TRUE(read.edition.microbenchmark.empty());
}

// A microbenchmark is found as the program is: below the twin folder for an edition's twin, beside the file
// (or absolute) for a program of the user's.
TEST(EditionFile, FindsTheMicrobenchmarkAsTheProgram) {
  const EditionFolder folder;
  // Reads the good text with its program line exchanged and a microbenchmark added. The new key
  // goes in before "[buttons]"; after that header it would be read as buttons.microbenchmark,
  // which is an unknown key.
  const auto withMicrobenchmark = [&](std::string_view program, std::string_view microbenchmark) {
    auto content = std::string(kGood);
    content.replace(content.find("program = \"mine\""), 16, program);
    content.insert(content.find("[buttons]"), "microbenchmark = \"" + std::string(microbenchmark) + "\"\n");
    return readEditionFile(folder.write("mine.toml", content)).edition.microbenchmark;
  };
  // For a twin the path stays relative, to be resolved below the twin folder later.
  EXPECT_EQ(withMicrobenchmark("twin = \"examples/mine\"", "examples/mine-bench"), "examples/mine-bench");
  EXPECT_EQ(withMicrobenchmark("program = \"mine\"", "mine-bench"), folder.path() / "mine-bench");
  // Paths compare part by part, so this holds only if "." and ".." have been resolved:
  // FOLDER/../bench/./mine-bench has to become bench/mine-bench in the folder's parent.
  EXPECT_EQ(withMicrobenchmark("program = \"mine\"", "../bench/./mine-bench"),
            folder.path().parent_path() / "bench/mine-bench");
  EXPECT_EQ(withMicrobenchmark("program = \"" + (folder.path() / "mine").string() + "\"", "/opt/mine-bench"),
            "/opt/mine-bench");
}

// An empty list of arguments is none, as when the key is left out.
TEST(EditionFile, TakesAnEmptyListOfArguments) {
  const EditionFolder folder;
  // A table header with no keys below it is accepted as well and gives no environment.
  const auto read = readEditionFile(folder.write("mine.toml", std::string(kGood) + "[environment]\n"));
  EXPECT_TRUE(read.edition.environment.empty());
  auto content = std::string(kGood);
  content.insert(content.find("[buttons]"), "arguments = []\n");
  EXPECT_TRUE(readEditionFile(folder.write("mine.toml", content)).edition.arguments.empty());
}

// Every installed file reads, and they are the five editions and their references, then the floor, in their
// order.
TEST(EditionFile, TheInstalledFilesAreTheEditionsAndReferences) {
  std::vector<std::string> names;
  for (const auto& edition : knownEditions().all()) {
    names.push_back(edition.name);
    EXPECT_EQ(edition.source.parent_path(), installedEditionFolder()) << edition.name;
  }
  // The whole list is compared, so adding, renaming or reordering an installed edition file means
  // changing this list too.
  EXPECT_EQ(names,
            (std::vector<std::string>{"ostra-oop", "ostra-plain", "merrow-oop", "merrow-plain", "kestle-oop",
                                      "reference-ostra-oop", "reference-ostra-plain", "reference-merrow-oop",
                                      "reference-merrow-plain", "reference-kestle-oop", "reference-floor"}));
  // One value from each of several files shows that the names above belong to the right contents,
  // and that an edition without a create button reads as an empty text.
  EXPECT_EQ(findEdition("kestle-oop")->benchButton, "1006");
  EXPECT_EQ(findEdition("merrow-plain")->phaseFunctions.find, "TForm1::FindPath");
  EXPECT_EQ(findEdition("reference-ostra-oop")->createButton, "");
  EXPECT_EQ(floorReference()->name, "reference-floor");
}

// One change to the good text and the error it must give. The name becomes the last part of the
// test's name, so it has to be unique and made of letters and digits only.
struct BadCase {
  const char* name;
  std::string from;  // replaced in the good file; empty: appended
  std::string to;
  std::string message;  // after "FILE: "
};

// GoogleTest finds this through the namespace of BadCase, so the two must stay together. Without
// it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* out) {
  *out << c.name;
}

class BadEditionFile : public ::testing::TestWithParam<BadCase> {};

// Applies the case's change, then expects an EditionFileError whose full text is the file's path,
// a colon and the case's message. Only the first place where the fragment occurs is replaced.
TEST_P(BadEditionFile, NamesTheFileTheKeyAndWhatWasExpected) {
  const EditionFolder folder;
  auto content = std::string(kGood);
  if (GetParam().from.empty()) {
    content += GetParam().to;
  } else {
    const auto at = content.find(GetParam().from);
    // Stops a case whose fragment no longer occurs in the good text, with the fragment as the
    // message. The replace below would otherwise throw std::out_of_range, which says nothing of
    // the cause.
    ASSERT_NE(at, std::string::npos) << GetParam().from;
    content.replace(at, GetParam().from.size(), GetParam().to);
  }
  const auto file = folder.write("mine.toml", content);
  try {
    readEditionFile(file);
    ADD_FAILURE() << "read without an error";
  } catch (const EditionFileError& error) {
    const std::string message = error.what();
    EXPECT_EQ(message, file.string() + ": " + GetParam().message);
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative and so
    // count as less than 0x20. Bytes from 0x80 up pass here; the escaping of U+009B is checked by
    // the exact text that FamilyWithControls expects.
    EXPECT_FALSE(std::ranges::any_of(message, [](char c) {
      const auto byte = static_cast<unsigned char>(c);
      return byte < 0x20 || byte == 0x7F;
    })) << "a control character in the message";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BadEditionFile,
    ::testing::Values(
        BadCase{"NotToml", "report = \"plain\"", "report = plain",
                "not TOML at line 5, column 10: Error while parsing value: could not determine value type"},
        // The parser's own words quote the bytes it saw as they stand.
        BadCase{"NotTomlWithAControl", "report = \"plain\"", "report = n\x13",
                "not TOML at line 5, column 11: Error while parsing floating-point: expected 'nan', saw "
                "'n\\x13'"},
        BadCase{"MissingName", "name = \"mine\"\n", "", "name: missing"},
        BadCase{"MissingReport", "report = \"plain\"\n", "", "report: missing"},
        BadCase{"MissingListBox", "list_box = \"ListBox1\"\n", "", "list_box: missing"},
        BadCase{"MissingBenchButton", "bench = \"bBenchCreate\"", "create = \"bCreateTree\"",
                "buttons.bench: missing"},
        BadCase{"MissingButtons", "[buttons]\nbench = \"bBenchCreate\"\n", "", "buttons.bench: missing"},
        BadCase{
            "UnknownKey", "report = \"plain\"", "report = \"plain\"\nreprot = \"plain\"",
            "reprot: unknown key (expected one of name, family, design, twin, program, arguments, report, "
            "list_box, order, entries, microbenchmark, buttons, environment, phases)"},
        BadCase{"UnknownButton", "", "benchmark = \"b\"\n",
                "buttons.benchmark: unknown key (expected one of create, bench)"},
        BadCase{"NameNotText", "name = \"mine\"", "name = 7", "name: expected a text, got an integer"},
        BadCase{
            "NameWithPlus", "name = \"mine\"", "name = \"mine+2\"",
            "name: expected lowercase letters, digits, '.', '_' and '-', beginning with a letter or digit, "
            "got \"mine+2\""},
        BadCase{
            "NameUppercase", "name = \"mine\"", "name = \"Mine\"",
            "name: expected lowercase letters, digits, '.', '_' and '-', beginning with a letter or digit, "
            "got \"Mine\""},
        BadCase{"FamilyWithDot", "family = \"own\"", "family = \"o.wn\"",
                "family: expected a word of lowercase letters, digits and '-', got \"o.wn\""},
        BadCase{"DesignEmpty", "design = \"arena\"", "design = \"\"",
                "design: expected a word of lowercase letters, digits and '-', got \"\""},
        BadCase{"BothPrograms", "program = \"mine\"", "program = \"mine\"\ntwin = \"mine\"",
                "program: expected only one of twin and program, got both"},
        BadCase{"NoProgram", "program = \"mine\"\n", "",
                "twin: missing (or program): expected the program to start"},
        BadCase{"ProgramMissing", "program = \"mine\"", "program = \"bin/mine\"",
                "program: no file bin/mine beside the edition file"},
        BadCase{"TwinAbove", "program = \"mine\"", "twin = \"../mine\"",
                "twin: expected a path below the twin folder, got \"../mine\""},
        // An edition's own twin: its microbenchmark is installed with the runner too.
        BadCase{"MicrobenchmarkAbove", "program = \"mine\"",
                "twin = \"mine\"\nmicrobenchmark = \"a/../../b\"",
                "microbenchmark: expected a path below the twin folder, got \"a/../../b\""},
        BadCase{"MicrobenchmarkAbsolute", "program = \"mine\"",
                "twin = \"mine\"\nmicrobenchmark = \"/usr/bin/mine-bench\"",
                "microbenchmark: expected a path below the twin folder, got \"/usr/bin/mine-bench\""},
        BadCase{"MicrobenchmarkEmpty", "program = \"mine\"", "twin = \"mine\"\nmicrobenchmark = \"\"",
                "microbenchmark: expected a path below the twin folder, got \"\""},
        BadCase{"MicrobenchmarkBesideEmpty", "report = \"plain\"",
                "report = \"plain\"\nmicrobenchmark = \"\"",
                "microbenchmark: expected a path beside the edition file, got \"\""},
        BadCase{"ProgramEmpty", "program = \"mine\"", "program = \"\"", "program: expected a path, got \"\""},
        BadCase{"MicrobenchmarkNotText", "report = \"plain\"", "report = \"plain\"\nmicrobenchmark = 1",
                "microbenchmark: expected a text, got an integer"},
        BadCase{"ReportUnknown", "report = \"plain\"", "report = \"csv\"",
                "report: expected one of ostra, merrow, kestle, plain, got \"csv\""},
        BadCase{"ListBoxWithBlank", "list_box = \"ListBox1\"", "list_box = \"List Box\"",
                "list_box: expected a control name of ASCII letters, digits and _ or a control id, got "
                "\"List Box\""},
        BadCase{"ControlIdZero", "bench = \"bBenchCreate\"", "bench = 0",
                "buttons.bench: expected a control id from 1 to 2147483647, got 0"},
        BadCase{"ControlIdTooLarge", "bench = \"bBenchCreate\"", "bench = 2147483648",
                "buttons.bench: expected a control id from 1 to 2147483647, got 2147483648"},
        BadCase{"ControlIdZeroAsAText", "bench = \"bBenchCreate\"", "bench = \"0\"",
                "buttons.bench: expected a control id from 1 to 2147483647, got \"0\""},
        BadCase{"ControlIdTooLargeAsAText", "bench = \"bBenchCreate\"", "bench = \"99999999999999999999\"",
                "buttons.bench: expected a control id from 1 to 2147483647, got \"99999999999999999999\""},
        BadCase{
            "ButtonBoolean", "bench = \"bBenchCreate\"", "bench = true",
            "buttons.bench: expected a control name of ASCII letters, digits and _ or a control id, got a "
            "boolean"},
        BadCase{"OrderZero", "report = \"plain\"", "report = \"plain\"\norder = 0",
                "order: expected an integer of 1 or more, got 0"},
        BadCase{"EntriesText", "report = \"plain\"", "report = \"plain\"\nentries = \"many\"",
                "entries: expected an integer of 1 or more, got \"many\""},
        // A whole number written with a fraction is not taken for an integer.
        BadCase{"OrderWithFraction", "report = \"plain\"", "report = \"plain\"\norder = 3.0",
                "order: expected an integer of 1 or more, got a number with a fraction"},
        BadCase{"ListBoxWithFraction", "list_box = \"ListBox1\"", "list_box = 1003.0",
                "list_box: expected a control name of ASCII letters, digits and _ or a control id, got a "
                "number with a fraction"},
        BadCase{"ArgumentsNotTexts", "report = \"plain\"", "report = \"plain\"\narguments = [\"-n\", 3]",
                "arguments: expected an array of texts, got an array of other values"},
        BadCase{"ArgumentsText", "report = \"plain\"", "report = \"plain\"\narguments = \"-n 3\"",
                "arguments: expected an array of texts, got a text"},
        // The system's calls would end the text at NUL: the twin would be given less than the file says.
        BadCase{"ArgumentWithNul", "report = \"plain\"",
                "report = \"plain\"\narguments = [\"-n\", \"a\\u0000b\"]",
                "arguments: expected texts without NUL characters, got \"a\\x00b\""},
        BadCase{"EnvironmentWithNul", "", "[environment]\nX = \"a\\u0000b\"\n",
                "environment.X: expected a text without NUL characters, got \"a\\x00b\""},
        // What the file holds is shown with its control characters escaped: none reaches the terminal.
        BadCase{
            "NameWithControls", "name = \"mine\"", "name = \"x\\u001b]0;owned\\u0007\\u001b[2J\"",
            "name: expected lowercase letters, digits, '.', '_' and '-', beginning with a letter or digit, "
            "got \"x\\x1B]0;owned\\x07\\x1B[2J\""},
        BadCase{"FamilyWithControls", "family = \"own\"", "family = \"o\\u009bwn\"",
                "family: expected a word of lowercase letters, digits and '-', got \"o\\x9Bwn\""},
        BadCase{
            "KeyWithControls", "report = \"plain\"", "report = \"plain\"\n\"\\u001b[2J\" = 1",
            "\\x1B[2J: unknown key (expected one of name, family, design, twin, program, arguments, report, "
            "list_box, order, entries, microbenchmark, buttons, environment, phases)"},
        BadCase{"EnvironmentNameWithControls", "", "[environment]\n\"\\r\" = \"a\"\n",
                "environment.\\x0D: expected a name of letters, digits and _, not beginning with a digit"},
        BadCase{"ProgramWithControls", "program = \"mine\"", "program = \"bin/\\u001b[2J\"",
                "program: no file bin/\\x1B[2J beside the edition file"},
        BadCase{"EnvironmentName", "", "[environment]\n1X = \"a\"\n",
                "environment.1X: expected a name of letters, digits and _, not beginning with a digit"},
        BadCase{"EnvironmentValue", "", "[environment]\nX = 1\n",
                "environment.X: expected a text, got an integer"},
        BadCase{"PhasesIncomplete", "", "[phases]\nconstruction = \"a\"\nfind = \"b\"\n",
                "phases.destruction: missing: expected all three of construction, find and destruction"},
        BadCase{"UnknownPhase", "",
                "[phases]\nconstruction = \"a\"\nfind = \"b\"\ndestruction = \"c\"\nfill = \"d\"\n",
                "phases.fill: unknown key (expected one of construction, find, destruction)"},
        BadCase{"PhaseEmpty", "", "[phases]\nconstruction = \"a\"\nfind = \"\"\ndestruction = \"c\"\n",
                "phases.find: missing: expected all three of construction, find and destruction"},
        BadCase{"PhasesNotTable", "report = \"plain\"", "report = \"plain\"\nphases = \"a\"",
                "phases: expected a table, got a text"}),
    [](const auto& test) { return std::string(test.param.name); });

// Deep texts of each kind: a table header, a dotted key, arrays and inline tables, `levels` deep.
std::vector<std::pair<std::string, std::string>> deepTexts(std::size_t levels) {
  // For three levels the texts are "[a.a.a]", "a.a.a = 1", "x = [[[]]]" and "x = {a = {a = 1}}".
  // Inline tables get one brace less than there are levels, as the outer key x counts as the
  // first. The number must be at least 1, because levels - 1 is unsigned and would wrap round at
  // 0.
  std::string header = "[a";
  std::string key = "a";
  std::string tables = "x = ";
  for (std::size_t i = 1; i < levels; ++i) {
    header += ".a";
    key += ".a";
    tables += "{a = ";
  }
  return {{"header", header + "]\n"},
          {"dotted key", key + " = 1\n"},
          {"arrays", "x = " + std::string(levels, '[') + std::string(levels, ']') + "\n"},
          {"inline tables", tables + "1" + std::string(levels - 1, '}') + "\n"}};
}

// A text nested deeper than an edition file may be is refused before it is parsed, with where it goes too
// deep; the parser descends once per level and would run off the stack.
TEST(EditionFile, RefusesATextNestedTooDeepBeforeParsingIt) {
  const EditionFolder folder;
  const auto file = folder.write("deep.toml", "");
  // One column for each text, in the order deepTexts returns them. In the header the 32nd dot
  // stands in column 2 * 32 + 1 = 65, and in the dotted key, which has no bracket before it, in
  // 64. The 33rd array bracket follows "x = " in column 4 + 33 = 37. Each "{a = " takes five
  // columns, so the key inside the 32nd brace stands in 5 * 32 + 1 = 161.
  const std::string columns[] = {"65", "64", "37", "161"};
  const auto texts = deepTexts(50000);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    try {
      // The text is passed in directly and the file itself is empty; its path only gives the
      // message its beginning.
      parseEditionFile(file, texts[i].second);
      ADD_FAILURE() << texts[i].first << " read without an error";
    } catch (const EditionFileError& error) {
      EXPECT_EQ(std::string(error.what()),
                file.string() + ": nests deeper than 32 levels at line 1, column " + columns[i])
          << texts[i].first;
    }
  }
  // Mixed, each kind within the bound: a header of ten parts, a key of ten below it and fourteen arrays as
  // its value, 33 levels.
  const auto mixed = deepTexts(10)[0].second + "b.b.b.b.b.b.b.b.b.b = " + std::string(14, '[');
  EXPECT_THROW(
      {
        try {
          parseEditionFile(file, mixed);
        } catch (const EditionFileError& error) {
          EXPECT_EQ(std::string(error.what()),
                    file.string() + ": nests deeper than 32 levels at line 2, column 36");
          throw;
        }
      },
      EditionFileError);
}

// Runs `work` on a thread with a stack of `bytes`, as a user's `ulimit -s` gives the runner.
void onStackOf(std::size_t bytes, void (*work)()) {
  // A new thread is used because its stack size can be chosen when it is created. The join makes
  // the call return only after the work is done.
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, bytes);
  pthread_t thread;
  pthread_create(
      &thread, &attributes,
      [](void* task) -> void* {
        // The argument is the function pointer itself, carried as a void*, which POSIX systems
        // allow. That is why the work is a plain function pointer, and why a lambda passed for it
        // may not capture anything.
        reinterpret_cast<void (*)()>(task)();
        return nullptr;
      },
      reinterpret_cast<void*>(work));
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

// On a stack of 256 KiB: a text as deep as the bound is parsed (and refused for its keys), one of 10000
// levels refused before the parser sees it. In a child process, so that a crash fails the test alone.
TEST(EditionFile, ParsesTheDeepestTextAllowedOnASmallStack) {
  // The statement runs in the child process only. Status 0 means that no text was refused for the
  // wrong reason; a stack overflow ends the child by a signal, which does not match
  // ExitedWithCode(0).
  EXPECT_EXIT(onStackOf(256 * 1024,
                        [] {
                          int faults = 0;
                          for (const std::size_t levels : {32, 10000}) {
                            for (const auto& [kind, text] : deepTexts(levels)) {
                              try {
                                parseEditionFile("deep.toml", text);
                              } catch (const EditionFileError& error) {
                                const bool refusedForDepth =
                                    std::string_view(error.what()).find("nests deeper") != std::string::npos;
                                // A fault is a refusal of the wrong kind. At 32 levels the error
                                // must not speak of depth, so false == false adds 0; at 10000
                                // levels it must, so true == true adds 0.
                                faults += refusedForDepth == (levels > 32) ? 0 : 1;
                              }
                            }
                          }
                          // Ends the whole child from the worker thread, with the number of faults
                          // as its status. Four kinds of text at two depths give at most 8, which
                          // fits an exit status. If the work returned instead, EXPECT_EXIT would
                          // fail because the child had not exited.
                          std::_Exit(faults);
                        }),
              ::testing::ExitedWithCode(0), "");
}

TEST(EditionTable, ArrangesByOrderAndRefusesANameTwice) {
  const EditionFolder folder;
  // The search includes the start of the family line so that it finds the "mine" of the name and
  // not that of the program; only those four letters are replaced. The extra text goes in before
  // "[buttons]", where it is a top-level key.
  const auto withName = [&](std::string_view name, std::string_view extra) {
    auto content = std::string(kGood);
    content.replace(content.find("mine\"\nfamily"), 4, name);
    return content.insert(content.find("[buttons]"), extra);
  };
  // The file names run against the expected order: "third" has order 1, "second" has order 2, and
  // "first", which has none, comes last although its file sorts first. The text file would be
  // refused if it were read, so the folder must be searched for .toml files only.
  folder.write("a.toml", withName("first", ""));
  folder.write("b.toml", withName("second", "order = 2\n"));
  folder.write("c.toml", withName("third", "order = 1\n"));
  folder.write("notes.txt", "not an edition");
  EditionTable table;
  table.addFolder(folder.path(), true);
  table.arrange();
  std::vector<std::string> names;
  for (const auto& edition : table.all()) {
    names.push_back(edition.name);
    EXPECT_TRUE(edition.added);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"third", "second", "first"}));

  // Written only after the folder was read, since the name given twice would otherwise fail there.
  // The message must name both files: the one refused and b.toml, which gave the name first.
  const auto again = folder.write("again.toml", withName("second", ""));
  try {
    table.addFile(again, false);
    ADD_FAILURE() << "a name twice";
  } catch (const EditionFileError& error) {
    EXPECT_EQ(std::string(error.what()),
              again.string() + ": name: \"second\" is also " + (folder.path() / "b.toml").string() + "'s");
  }
  EXPECT_THROW(table.addFolder(folder.path() / "none", false), EditionFileError);
}

// What is no edition file, in a folder of them (as VANTREL_EDITIONS names) or named alone, is refused at
// once in one line naming it: a FIFO without a writer does not hold the open, a device without end is not
// read on.
TEST(EditionTable, RefusesWhatIsNoEditionFileAtOnceNamingIt) {
  // Reads a folder that holds a good file and the planted one, and returns the reason for the
  // refusal. The path is cut off only if the message begins with the planted file; otherwise the
  // whole message comes back, so that a refusal naming another file fails the comparison and shows
  // its text.
  const auto inFolder = [](const std::function<std::filesystem::path(const EditionFolder&)>& plant) {
    const EditionFolder folder;
    folder.write("good.toml", kGood);
    const auto planted = plant(folder);
    try {
      EditionTable table;
      table.addFolder(folder.path(), true);
      return std::string("read without an error");
    } catch (const EditionFileError& error) {
      const std::string message = error.what();
      const auto named = planted.string() + ": ";
      return message.starts_with(named) ? message.substr(named.size()) : message;
    }
  };
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a reader
  // that opened it that way would hang the test.
  EXPECT_EQ(inFolder([](const EditionFolder& folder) {
              const auto fifo = folder.path() / "fifo.toml";
              EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
              return fifo;
            }),
            "is not a regular file");
  EXPECT_EQ(inFolder([](const EditionFolder& folder) {
              std::filesystem::create_directory(folder.path() / "folder.toml");
              return folder.path() / "folder.toml";
            }),
            "is a folder");
  // The link is judged by what it points to: its name ends in .toml like that of an edition file,
  // but the target is a device that never reaches an end.
  EXPECT_EQ(inFolder([](const EditionFolder& folder) {
              std::filesystem::create_symlink("/dev/zero", folder.path() / "zero.toml");
              return folder.path() / "zero.toml";
            }),
            "is not a regular file");
  // The padding is a comment on a line of its own, so the text stays valid TOML and only its size
  // can be the reason. The spaces alone make 1 MiB, and the good text and the "#" take it over.
  EXPECT_EQ(inFolder([](const EditionFolder& folder) {
              return folder.write("large.toml",
                                  std::string(kGood) + "#" + std::string(1024 * 1024, ' ') + "\n");
            }),
            "is larger than 1 MiB");

  EditionTable table;
  // The first pair is written with its type so that the type of the whole list can be deduced; the
  // other entries are then converted to it. One table takes all three files in turn. The words
  // after "cannot be read" are the system's own for a missing file.
  for (const auto& [file, reason] :
       {std::pair<std::string, std::string>{"/dev/zero", "is not a regular file"},
        {"/", "is a folder"},
        {"/nonexistent/mine.toml", "cannot be read: No such file or directory"}}) {
    try {
      table.addFile(file, true);
      ADD_FAILURE() << file << " read without an error";
    } catch (const EditionFileError& error) {
      EXPECT_EQ(std::string(error.what()), file + ": " + reason);
    }
  }
}

}  // namespace
}  // namespace suite
