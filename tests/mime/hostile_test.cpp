/*
 * Builds message text, parses it with ParseInto and checks the TMessData through its fields, its
 * MIME tree or the wire text it writes. Tests whose parts may be saved as files hold a
 * TDownloadDirectory for their whole body, because those files are expected below it. Random input
 * comes from engines with fixed seeds, so each run of a build sees the same bytes.
 */
#include "mime/mess_data.h"
#include "mime/mime_object.h"
#include "mime_fixture.h"
#include "platform/text.h"

#include <gmock/gmock.h>

#include <chrono>
#include <functional>
#include <random>

using namespace std::string_literals;

// Input from the wire that is built to hurt: every case finishes quickly, keeps what it can, and writes a
// message that stays within the line limit.
namespace quillet {
namespace {

using testing::HasSubstr;

// The standard fixes the sequence of mt19937 for a given seed, so one size stands for one input.
// The cast keeps the low eight bits of each number, which lets NUL, line breaks and bytes above
// 127 appear.
std::string Garbage(size_t size)
{
    std::string bytes(size, '\0');
    std::mt19937 random(42);
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

// Each opening delimiter is followed directly by the header of the next level, and the closing
// delimiters come in reverse order. Depth 2 opens b0, then b1, holds the text "innermost", then
// closes b1 and b0.
std::string DeepNesting(int depth)
{
    std::string text = "Subject: deep\nMIME-Version: 1.0\n";
    for (int level = 0; level < depth; ++level)
        text += Format("Content-Type: multipart/mixed; boundary=\"b%d\"\n\n--b%d\n", level, level);
    text += "Content-Type: text/plain\n\ninnermost\n";
    for (int level = depth - 1; level >= 0; --level)
        text += Format("--b%d--\n", level);
    return text;
}

// Part 0 is the text "hello" and part 1 the attachment, with the name in both places where a
// sender can give one. The name goes between the quotes unescaped, so a backslash in it has to be
// doubled by the caller to reach the parser as one backslash.
std::string AttachmentNamed(std::string_view name)
{
    return Concat("Subject: named\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=x\n\n--x\n"
                  "Content-Type: text/plain\n\nhello\n--x\nContent-Type: application/octet-stream; name=\"",
                  name, "\"\nContent-Disposition: attachment; filename=\"", name,
                  "\"\nContent-Transfer-Encoding: base64\n\nIyEvYmluL3NoCg==\n--x--\n");
}

TEST(HostileInput, NothingCrashesHangsOrPassesTheLineLimit)
{
    const TDownloadDirectory downloads;
    // The inputs are functions rather than strings, so only one of the large ones, up to 30 MB, is
    // in memory at a time.
    const std::pair<std::string_view, std::function<std::string()>> cases[] = {
        {"endless header line", [] { return Concat("Subject: ", std::string(30 * 1024 * 1024, 'x'), "\n\nbody\n"); }},
        {"endless body line", [] { return Concat("Subject: x\n\n", std::string(8 * 1024 * 1024, 'y'), "\n"); }},
        {"binary garbage", [] { return Garbage(4 * 1024 * 1024); }},
        {"garbage after MIME headers",
         [] { return Concat("MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=q\n\n", Garbage(1 << 20)); }},
        {"deep nesting", [] { return DeepNesting(1900); }},
        {"deeper nesting", [] { return DeepNesting(30000); }},
        {"many parts",
         [] {
             std::string text = "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=m\n\n";
             for (int i = 0; i < 20000; ++i)
                 text += "--m\nContent-Type: text/plain\n\nx\n";
             return text + "--m--\n";
         }},
        {"missing boundary",
         [] { return "MIME-Version: 1.0\nContent-Type: multipart/mixed\n\n--x\nhidden text\n--x--\n"s; }},
        {"unterminated encoded words",
         [] { return Concat("Subject: ", Join(std::vector<std::string_view>(5000, "=?utf-8?B?"), " "), "\n\nx\n"); }},
        {"bad base64",
         [] { return "MIME-Version: 1.0\nContent-Type: image/png\nContent-Transfer-Encoding: base64\n\n!!!*\x01\n"s; }},
    };
    for (const auto& [what, make] : cases) {
        const std::string input = make();
        // The clock starts after make(), so the 20 seconds cover parsing and writing but not the
        // building of the input.
        const auto start = std::chrono::steady_clock::now();
        TMessData message;
        ParseInto(message, input);
        const std::string wire = message.ToWireText();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << what;
        // Internet mail allows 998 characters in a line, not counting its CRLF.
        EXPECT_LE(LongestLine(wire), 998u) << what;
        // Something of the input must survive, be it a MIME tree, text or a single field. An empty
        // message would pass the two checks above without having kept anything.
        EXPECT_TRUE(message.IsMime() || !message.GetText().empty() || message.GetFields().GetCount() > 0) << what;
    }
}

TEST(HostileInput, RandomDamageToAGoodMessageIsSurvived)
{
    const TDownloadDirectory downloads;
    const std::string good = Concat(
        AttachmentNamed("report.pdf"), "\n--x\nContent-Type: multipart/alternative; ",
        "boundary=y\n\n--y\nContent-Type: text/plain; charset=koi8-r\nContent-Transfer-Encoding: quoted-printable\n\n",
        "=F0=D2=C9=D7=C5=D4\n--y\nContent-Type: text/html\n\n<p>x</p>\n--y--\n--x--\n");
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        std::string damaged = good;
        // Round 0 makes one change and round 7 makes eight; round 8 starts again with one.
        for (int hit = 0; hit < 1 + round % 8; ++hit) {
            // An erase takes at most 39 bytes and a round has at most eight changes, so no more
            // than 312 bytes can go. The good message is longer than that, which keeps size()
            // above zero for the modulo.
            const size_t at = random() % damaged.size();
            switch (random() % 3) {
            case 0: damaged[at] = static_cast<char>(random()); break;
            case 1: damaged.erase(at, random() % 40); break;
            // Repeats up to 59 bytes from a random place. substr returns a new string, so
            // inserting a piece of the message into itself works.
            default: damaged.insert(at, damaged.substr(random() % damaged.size(), random() % 60)); break;
            }
        }
        TMessData message;
        ParseInto(message, damaged);
        EXPECT_LE(LongestLine(message.ToWireText()), 998u) << round;
    }
}

TEST(HostileInput, NoReceivedContentIsDropped)
{
    TMessData noBoundary;
    // Without a boundary the body cannot be split. The message must still count as MIME, with the
    // undivided body kept as part 0.
    ParseInto(noBoundary, "MIME-Version: 1.0\nContent-Type: multipart/mixed\n\n--x\nhidden text\n--x--\n");
    ASSERT_TRUE(noBoundary.IsMime());
    EXPECT_THAT(noBoundary.GetMimeTree()->GetPart(0).GetText(), HasSubstr("hidden text"));

    TMessData deep;
    ParseInto(deep, DeepNesting(200));
    const TMimeObject* part = deep.GetMimeTree();
    // Follows the first part of each level down to one that is no multipart or has no parts. The
    // check holds at whatever depth the parser stops splitting, since the text only has to turn up
    // in the part reached. A null tree ends the loop at once and fails the assertion below.
    while (part && part->IsMultipart() && part->GetCount() > 0)
        part = &part->GetPart(0);
    ASSERT_NE(part, nullptr);
    EXPECT_THAT(part->GetText(), HasSubstr("innermost"));
}

TEST(HostileInput, ASenderNeverChoosesAPathAndNoSavedFileIsExecutable)
{
    const TDownloadDirectory downloads;
    // What is left is the last piece after either kind of slash, without outer blanks, leading
    // dots and control characters. ".." and "" leave nothing, so TMP.DAT takes their place. The
    // doubled backslashes are an escape inside the quoted header value and arrive as single ones.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"../../etc/passwd", "passwd"},
        {"C:\\\\Windows\\\\evil.exe", "evil.exe"},
        {"/absolute/run.sh", "run.sh"},
        {"..", "TMP.DAT"},
        {"", "TMP.DAT"},
        {"  .hidden  ", "hidden"},
        {"control\x01\x7F.txt", "control.txt"},
    };
    for (const auto& [name, saved] : cases) {
        TMessData message;
        ParseInto(message, AttachmentNamed(name));
        ASSERT_TRUE(message.IsMime()) << name;
        const Path path = message.GetMimeTree()->GetPart(1).GetFilePath();
        EXPECT_EQ(path.parent_path(), downloads.GetPath()) << name;
        EXPECT_EQ(path.filename(), saved) << name;
        // The payload is a shell script, so an executable bit on the saved file would make it a
        // program that can be started.
        EXPECT_EQ(ReadFile(path), "#!/bin/sh\n");
        EXPECT_FALSE(IsExecutable(path)) << name;
        // Two cases expect TMP.DAT. The first file has to go before the second is saved, or the
        // name would already be taken.
        RemoveFile(path);
    }
}

TEST(HostileInput, EncodedNamesAreDecodedBeforeTheyAreCut)
{
    const TDownloadDirectory downloads;
    // In the second case %2E%2E%2F turns into ../ only when decoded, so a cut made before decoding
    // would find no path to remove. In the third the name comes in two numbered pieces that are
    // joined in order.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"name=\"=?utf-8?B?UsOpc3Vtw6kucGRm?=\"", "Résumé.pdf"},
        {"name*=utf-8''%2E%2E%2Fup%C3%A9.txt", "upé.txt"},
        {"name*0=\"long\"; name*1=\"name.doc\"", "longname.doc"},
    };
    for (const auto& [parameter, saved] : cases) {
        TMessData message;
        ParseInto(message, Concat("MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=x\n\n--x\n",
                                  "Content-Type: application/octet-stream; ", parameter, "\n\nabc\n--x--\n"));
        ASSERT_TRUE(message.IsMime()) << parameter;
        EXPECT_EQ(message.GetMimeTree()->GetPart(0).GetFilePath(), downloads / saved) << parameter;
    }
}

TEST(HostileInput, AMessageOfManyFilesDoesNotFillTheDownloadDirectory)
{
    const TDownloadDirectory downloads;
    std::string text = "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=m\n\n";
    for (int i = 0; i < 3000; ++i)
        text += "--m\nContent-Type: application/octet-stream; name=f.bin\n\nx\n";
    TMessData message;
    ParseInto(message, text + "--m--\n");
    ASSERT_EQ(message.GetMimeTree()->GetCount(), 3000u);
    // A default directory_iterator is the end, so the distance is the number of entries in the
    // directory.
    const auto saved = std::distance(std::filesystem::directory_iterator(downloads.GetPath()), {});
    EXPECT_GT(saved, 0);
    EXPECT_LE(saved, 1000);
    // The limit applies to the files and not to the parts: the last of 3000 must give its data
    // whether or not it got a file.
    EXPECT_EQ(message.GetMimeTree()->GetPart(2999).GetData(), "x");
}

TEST(HostileInput, PrivateFieldsNeverComeInFromTheWire)
{
    TMessData message;
    // Names with a leading underscore are refused, with _ImportIn as the exception. The
    // continuation line belongs to _Account and must vanish with it; it must not be joined to
    // _ImportIn, the last field that was kept.
    ParseInto(message, "_to: 12\n_cc: 3\n_ImportIn: 1\n_Account: 9\n\t continued\nSubject: ok\n\nbody\n");
    EXPECT_EQ(message.GetFields().GetHeaderBlock(), "_ImportIn: 1\r\nSubject: ok\r\n");
}

} // namespace
} // namespace quillet
