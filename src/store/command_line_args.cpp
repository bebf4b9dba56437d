/*
 * Turns the arguments of a start into a request, applies its settings and moves it through a
 * stream to another process. Parse fills the flags and message fields by two tables of switches,
 * and a mail link given to "/nto" then passes through TakeMailtoFields, which spreads its query
 * over the other fields. Write and Read share one fixed order of fields, where later additions
 * stand last and are read by version. GetCommandLineArgs holds the one request that the process
 * works with.
 */
#include "store/command_line_args.h"

#include "platform/qt_text.h"
#include "platform/text.h"
#include "services/config.h"
#include "services/shell_state.h"

#include <QUrl>
#include <QUrlQuery>

namespace quillet {

namespace {

constexpr std::string_view kMailtoPrefix = "mailto:";

std::string StripQuotes(std::string_view value)
{
    return std::string(Trim(value, "\""));
}

std::string AddressArgument(std::string_view value)
{
    std::string_view text = Trim(value, "\"");
    if (StartsWithNoCase(text, kMailtoPrefix))
        text.remove_prefix(kMailtoPrefix.size());
    return std::string(Trim(text));
}

void WriteFlag(opstream& stream, bool flag)
{
    stream.WriteBytes(flag ? std::string_view("\1", 1) : std::string_view("\0", 1));
}

bool ReadFlag(ipstream& stream)
{
    return stream.ReadBytes(1).front() != 0;
}

} // namespace

void TCommandLineArgs::Parse(std::span<const std::string> arguments)
{
    struct TFlagSwitch {
        std::string_view name;
        bool TCommandLineArgs::*flag;
    };
    static constexpr TFlagSwitch kFlags[] = {
        {"/c", &TCommandLineArgs::check},
        {"/s", &TCommandLineArgs::send},
        {"/e", &TCommandLineArgs::exit},
        {"/n", &TCommandLineArgs::newMessage},
        {"/min", &TCommandLineArgs::minimized},
        {"/nohighrules", &TCommandLineArgs::noHighlightRules},
        {"/closepending", &TCommandLineArgs::closePending},
        {"/taskbar", &TCommandLineArgs::taskBar},
        {"/rtfoff", &TCommandLineArgs::richTextOff},
        {"/tooloff", &TCommandLineArgs::toolBarDefaults},
    };
    struct TValueSwitch {
        std::string_view name;
        std::string TCommandLineArgs::*field;
        std::string (*clean)(std::string_view);
    };
    static constexpr TValueSwitch kValues[] = {
        {"/nto", &TCommandLineArgs::to, &AddressArgument},
        {"/ncc", &TCommandLineArgs::cc, &StripQuotes},
        {"/nbcc", &TCommandLineArgs::bcc, &StripQuotes},
        {"/nsubject", &TCommandLineArgs::subject, &StripQuotes},
    };

    // Names are compared as whole arguments without regard to case, so "/MIN" sets minimized,
    // while "/minimal" matches nothing.
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string lower = ToLower(arguments[i]);
        bool matched = false;
        for (const auto& flag : kFlags) {
            if (lower == flag.name) {
                this->*flag.flag = true;
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        for (const auto& value : kValues) {
            // The argument after a value switch is taken whatever it looks like: "/nsubject /c"
            // gives the subject "/c" and leaves check unset.
            if (lower == value.name && i + 1 < arguments.size()) {
                this->*value.field = value.clean(arguments[++i]);
                newMessage = true;
                // The raw argument is tested, because the cleaning has already taken the prefix
                // off `to`. A plain address is thus not percent-decoded.
                if (value.field == &TCommandLineArgs::to && StartsWithNoCase(Trim(arguments[i], "\""), kMailtoPrefix))
                    TakeMailtoFields();
                break;
            }
        }
    }
}

void TCommandLineArgs::TakeMailtoFields()
{
    const size_t query = to.find('?');
    // This copy has to be made before `to` is overwritten with the address part below.
    const QString fields =
        ToQ(query == std::string::npos ? std::string_view() : std::string_view(to).substr(query + 1));
    to = FromQ(QUrl::fromPercentEncoding(QByteArray::fromStdString(to.substr(0, query))));
    for (const auto& [key, value] : QUrlQuery(fields).queryItems(QUrl::FullyDecoded)) {
        const std::string text(Trim(FromQ(value)));
        if (key.compare("subject", Qt::CaseInsensitive) == 0)
            subject = text;
        else if (key.compare("cc", Qt::CaseInsensitive) == 0)
            cc = text;
        else if (key.compare("bcc", Qt::CaseInsensitive) == 0)
            bcc = text;
        else if (key.compare("to", Qt::CaseInsensitive) == 0 && !text.empty())
            to = to.empty() ? text : to + ", " + text;
    }
}

void TCommandLineArgs::ApplySettings() const
{
    if (taskBar)
        TQuilletConfig::WriteInt("Config", "UseTaskBar", 1);
    if (richTextOff)
        TQuilletConfig::WriteInt("Config", "ViewRTF", 0);
    if (toolBarDefaults)
        IgnoreToolBarPlacement = true;
}

void TCommandLineArgs::Write(opstream& stream) const
{
    // The order here is the stored format and must match Read. A new field goes at the end, with a
    // higher stream version and a version test in Read.
    for (const bool flag : {check, send, exit, newMessage})
        WriteFlag(stream, flag);
    for (const std::string* text : {&to, &cc, &bcc, &subject})
        stream.WriteString(*text);
    for (const bool flag : {minimized, taskBar, noHighlightRules, closePending, richTextOff, toolBarDefaults})
        WriteFlag(stream, flag);
}

void TCommandLineArgs::Read(ipstream& stream, int version)
{
    for (bool* flag : {&check, &send, &exit, &newMessage})
        *flag = ReadFlag(stream);
    for (std::string* text : {&to, &cc, &bcc, &subject})
        *text = stream.ReadString();
    for (bool* flag : {&minimized, &taskBar, &noHighlightRules, &closePending})
        *flag = ReadFlag(stream);
    if (version >= 3)
        richTextOff = ReadFlag(stream);
    if (version >= 4)
        toolBarDefaults = ReadFlag(stream);
}

TCommandLineArgs& GetCommandLineArgs()
{
    static TCommandLineArgs args;
    return args;
}

} // namespace quillet
