/*
 * Feeds encoded texts to UudecodeToFile and checks the result code, the path it reports and the
 * bytes of the file. The longer encoded lines come from Python through RunTool, so the decoder is
 * held against an independent encoder, and Translate recodes them for other alphabets. Decode
 * writes into one scratch directory per test, where a name already taken gets a number, so Written
 * follows the reported path instead of assuming a name.
 */
#include "store/uudecode.h"
#include "support/scratch.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <random>
#include <sstream>

namespace quillet {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr std::string_view kXxAlphabet = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

/// Bytes 0 to 255 and then some, in lines of 45.
std::string Payload()
{
    std::string bytes;
    // 7 and 256 share no factor, so each run of 256 steps gives every byte value once, though not
    // in order. 1000 bytes make 22 full lines of 45 and a last one of 10.
    for (int i = 0; i < 1000; ++i)
        bytes += static_cast<char>((i * 7) & 0xFF);
    return bytes;
}

/// The data lines that Python's encoder makes of the bytes, with a grave accent or a blank for 0.
std::string EncodeLines(std::string_view bytes, bool backtick = true)
{
    const std::string code = "import binascii,sys\n"
                             "d=sys.stdin.buffer.read()\n"
                             "for i in range(0,len(d),45): sys.stdout.buffer.write(binascii.b2a_uu(d[i:i+45],"
                             "backtick=" +
                             std::string(backtick ? "True" : "False") + "))\n";
    return RunTool("python3", {"-c", code}, bytes);
}

/// The same lines in another alphabet.
std::string Translate(std::string_view lines, std::string_view alphabet)
{
    std::string out;
    // A blank and a grave accent both stand for 0: 32 - 32 = 0, and 96 - 32 = 64, which the mask
    // turns into 0. The length character is recoded like the data.
    for (const char c : lines)
        out += c == '\n' ? c : alphabet[(c - ' ') & 63];
    return out;
}

std::vector<std::string> Names(const Path& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

class UudecodeTest : public testing::Test {
protected:
    int Decode(const std::string& text)
    {
        std::istringstream input(text);
        return UudecodeToFile(input, downloads_.GetPath(), written_);
    }

    std::string Written() const { return ReadFile(written_); }

    TScratchDirectory downloads_;
    Path written_ = "unchanged";
};

TEST_F(UudecodeTest, DecodesTheFirstFileOfAText)
{
    const std::string payload = Payload();
    for (const bool backtick : {true, false}) {
        SCOPED_TRACE(backtick);
        const std::string text = "Here is the picture.\r\n\r\nbegin 644 photo.jpg\n" + EncodeLines(payload, backtick) +
                                 (backtick ? "`\n" : " \n") + "end\nbegin 644 second.bin\n#0V%T\nend\n";
        ASSERT_EQ(Decode(text), kUudecodeOk);
        EXPECT_EQ(written_.parent_path(), downloads_.GetPath());
        EXPECT_EQ(Written(), payload);
    }
    EXPECT_THAT(Names(downloads_.GetPath()), ElementsAre("photo-1.jpg", "photo.jpg")) << "the second is not replaced";
}

TEST_F(UudecodeTest, LinesEndedByCarriageReturnsAndOtherAlphabets)
{
    // Longer than 37 bytes, so that the first line's length is a small letter in the xxencode alphabet.
    const std::string plain = "Cat and dog, 0123456789 ~! and a longer tail of text.";
    // 53 bytes give two lines, of 45 and 8. In the xxencode alphabet 45 becomes 'h', which is
    // beyond the grave accent and so no uuencode length; the xxencode case has no table to name
    // its alphabet.
    const std::string lines = EncodeLines(plain);
    std::string crlf;
    for (const char c : lines)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string table =
        "table\n" + std::string(kXxAlphabet.substr(0, 32)) + "\n" + std::string(kXxAlphabet.substr(32)) + "\n";
    const std::string reversed(kXxAlphabet.rbegin(), kXxAlphabet.rend());
    const std::pair<std::string, std::string> cases[] = {
        {"crlf", "begin 600 a.txt\r\n" + crlf + "end\r\n"},
        {"xxencode", "begin 644 a.txt\n" + Translate(lines, kXxAlphabet) + "+\nend\n"},
        {"table", table + "begin 644 a.txt\n" + Translate(lines, kXxAlphabet) + "end\n"},
        {"reversed table", "table\n" + reversed + "\nbegin 644 a.txt\n" + Translate(lines, reversed) + "end\n"},
    };
    for (const auto& [label, text] : cases) {
        SCOPED_TRACE(label);
        ASSERT_EQ(Decode(text), kUudecodeOk);
        EXPECT_EQ(Written(), plain);
    }
}

TEST_F(UudecodeTest, LongLinesAreExaminedOnlyAtTheirStart)
{
    const std::string longLine(4 << 20, 'x');
    // #0V%T is complete in itself: '#' gives 3 bytes, and the values 16, 54, 5 and 52 make 67, 97
    // and 116, which is Cat. What follows on that line has to be ignored.
    const std::string text = longLine + "\nbegin 644 a\n#0V%T" + longLine + "\n" + std::string(300, ' ') + "\nend\n";
    ASSERT_EQ(Decode(text), kUudecodeOk);
    EXPECT_EQ(Written(), "Cat") << "a blank line counts for nothing";
}

TEST_F(UudecodeTest, ATableWithARepeatedCharacterIsNotUsed)
{
    std::string repeated(kXxAlphabet);
    repeated[5] = repeated[4];
    ASSERT_EQ(Decode("table\n" + repeated + "\nbegin 644 a\n#0V%T\nend\n"), kUudecodeOk);
    EXPECT_EQ(Written(), "Cat");
}

TEST_F(UudecodeTest, ASenderNeverChoosesThePathOrAnExecutableFile)
{
    const std::pair<std::string, std::string> cases[] = {
        {"begin 755 ../../escape.sh", "escape.sh"},
        {"begin 4777 /etc/passwd", "passwd"},
        {"begin 644 ..", "TMP.DAT"},
        {"begin 644", "TMP.DAT"},
        {"begin mode name.txt", "TMP.DAT"},
    };
    for (const auto& [beginLine, name] : cases) {
        SCOPED_TRACE(beginLine);
        // A new directory for each case, since three of them expect TMP.DAT and a second one in
        // the same place would be numbered.
        TScratchDirectory directory;
        std::istringstream input(beginLine + "\n#0V%T\nend\n");
        ASSERT_EQ(UudecodeToFile(input, directory.GetPath(), written_), kUudecodeOk);
        EXPECT_EQ(written_, directory / name);
        EXPECT_EQ(ReadFile(written_), "Cat");
        struct stat status = {};
        ASSERT_EQ(stat(written_.c_str(), &status), 0);
        // 07177 covers the set-id and sticky bits, the owner's execute bit and all bits of group
        // and others, which leaves at most 0600.
        EXPECT_EQ(status.st_mode & 07177, 0U) << "neither executable nor for others, nor set-id";
    }
}

TEST_F(UudecodeTest, ShortAndTruncatedTexts)
{
    const std::string lines = EncodeLines(Payload());
    const std::string firstLine = lines.substr(0, lines.find('\n') + 1);
    // A line cut short decodes what it has and counts the missing characters as 0.
    const std::pair<std::string, std::string> cases[] = {
        {"begin 644 a\n`\nend\n", ""},
        {"begin 644 a\nend\n", ""},
        {"begin 644 a\n", ""},
        {"begin 644 a\n" + firstLine + "M", Payload().substr(0, 45) + std::string(45, '\0')},
        {"begin 644 a\nM" + firstLine.substr(1, 16), Payload().substr(0, 12) + std::string(33, '\0')},
        {"begin 644 a\n#0V\nend\n", std::string("C`\0", 3)},
        {"begin 644 a\n#0\x80\xffT\nend\n", std::string("@\0\x34", 3)},
    };
    // In the fifth case 16 characters follow the M, which make 4 groups or 12 bytes, and 33 zeros
    // fill up the promised 45. In the last case the two bytes outside the alphabet count as 0 too:
    // 16, 0, 0, 52 give 64, 0, 52.
    for (const auto& [text, bytes] : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        ASSERT_EQ(Decode(text), kUudecodeOk);
        EXPECT_EQ(Written(), bytes);
    }
}

TEST_F(UudecodeTest, RandomDataLinesNeverEscapeOrCrash)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 200; ++round) {
        std::string text = round % 2 ? "table\n" : "";
        for (int i = byte(random) % 200; i > 0; --i)
            text += static_cast<char>(byte(random) % 8 ? byte(random) : '\n');
        // The line feed first ends whatever garbage came before, so that begin stands at the start
        // of a line in every round.
        text += "\nbegin 644 r.bin\n";
        for (int i = byte(random) * 4; i > 0; --i)
            text += static_cast<char>(byte(random) % 16 ? byte(random) : '\n');
        TScratchDirectory directory;
        std::istringstream input(text);
        Path written;
        const int result = UudecodeToFile(input, directory.GetPath(), written);
        const std::vector<std::string> names = Names(directory.GetPath());
        // Either outcome is allowed, but the directory must then hold exactly r.bin or nothing: no
        // other name, and no partial file after a failure.
        if (result == kUudecodeOk)
            EXPECT_THAT(names, ElementsAre("r.bin"));
        else
            EXPECT_THAT(names, IsEmpty());
    }
}

TEST_F(UudecodeTest, FailuresLeaveNoFile)
{
    const std::string cases[] = {"", "No encoded file here.\nbegin\nbeginning\n", "begin 644 a\n~~~~\nend\n",
                                 "table\nabc\n"};
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        written_ = "unchanged";
        EXPECT_EQ(Decode(text), kUudecodeFailed);
        // Only a text without a usable begin line must leave the path alone; for the one with
        // begin 644 the test asks nothing of it.
        if (text.find("begin 644") == std::string::npos) {
            EXPECT_EQ(written_, "unchanged");
        }
    }
    EXPECT_THAT(Names(downloads_.GetPath()), IsEmpty());
}

TEST_F(UudecodeTest, AFailedWriteGivesFailure)
{
    // With 0 the first change to a file fails; with 1 that one goes through and the second fails,
    // when a file may already be there to remove.
    for (const int allowed : {0, 1}) {
        TFullDisk full(allowed);
        EXPECT_EQ(Decode("begin 644 a.bin\n" + EncodeLines(Payload()) + "end\n"), kUudecodeFailed) << allowed;
    }
    EXPECT_THAT(Names(downloads_.GetPath()), IsEmpty());
}

} // namespace
} // namespace quillet
