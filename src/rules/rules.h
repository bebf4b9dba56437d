#pragma once

#include "services/serial_table.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Mail rules: an ordered list of named rules, each a condition (a text searched for in a message) and an action.
// The new-mail rules ("rulenew.dat") act on every message that a receive session stores; the highlight rules
// ("rulehigh.dat") colour or prefix rows of the message lists. The first rule in list order that matches decides.

namespace quillet {

class Data4Mess;
class TQuilMessage;

/// Where a condition searches.
enum TRuleFlags : int16_t {
    /// The body and the value of every header field.
    RuleAll = 1,
    RuleBody = 2,
    /// The header fields named in the condition.
    RuleFields = 4,
};

/// What a matching rule does; highlight rules use only `ActHighlight` or `ActPrefix`.
enum TActionFlags : int16_t {
    ActDelete = 0x1,
    ActFile = 0x2,
    ActReply = 0x4,
    ActHighlight = 0x8,
    ActPrefix = 0x10,
    ActForward = 0x40,
    ActRun = 0x80,
    ActPrint = 0x100,
    ActMarkRead = 0x200,
    ActSubscribe = 0x400,
    ActUnsubscribe = 0x800,
};

/// A rule's condition. Searching is a substring test that ignores case.
class TMessRule {
public:
    static constexpr TStreamClass kStreamClass{"TMessRule", 1};

    TMessRule() = default;
    /// The names are separated by blanks.
    TMessRule(int16_t ruleFlags, std::string searchText, std::string_view names);

    int16_t flags = RuleAll;
    std::string text;
    /// Compared without regard to case.
    std::vector<std::string> fieldNames;

    void Clear() { *this = TMessRule(); }
    /// Adds each blank-separated piece of the text.
    void SetFieldNames(std::string_view names);
    /// Trailing blanks are cut; an empty name is ignored and a duplicate added.
    void AddFieldName(std::string_view name);
    bool HasFieldName(std::string_view name) const;
    /// Removes the first name equal to it.
    void RemoveFieldName(std::string_view name);

    bool IsAll() const { return (flags & RuleAll) != 0; }
    bool IsBody() const { return (flags & RuleBody) != 0; }
    bool IsFields() const { return (flags & RuleFields) != 0; }
    bool HasSubject() const { return IsFields() && HasFieldName("Subject"); }
    bool HasFrom() const { return IsFields() && HasFieldName("From"); }
    bool HasTo() const { return IsFields() && HasFieldName("To"); }

    /// Tests the message of the table's current row, read through the message cache.
    bool MatchRecord(const Data4Mess& table) const;
    /// Tests the body line by line, then the header fields; an empty text matches every message.
    bool MatchMessage(TQuilMessage& message) const;
    /// Tests the named fields when `RuleFields` is set, else every field's value when `RuleAll` is.
    bool MatchFields(const TQuilMessage& message) const;

    /// The text is written without its trailing blanks.
    void Write(opstream& stream) const;
    void Read(ipstream& stream, int version);
};

class TMessAction {
public:
    static constexpr TStreamClass kStreamClass{"TMessAction", 1};

    int16_t flags = 0;
    std::string cabinetCode;
    std::string replyTemplate;
    /// Red in the low byte, then green, then blue.
    uint32_t colour = 0;
    std::string prefix;
    std::string forwardTo;
    /// Address-book entry ids, separated by commas.
    std::string forwardToEntries;
    std::string command;
    /// Not stored in the rule files.
    std::string groupId;
    /// Blank-separated header names that hold the sender; empty means "reply-to from". Not stored in the rule files.
    std::string senderFields;

    bool Has(int16_t flag) const { return (flags & flag) != 0; }

    void Write(opstream& stream) const;
    void Read(ipstream& stream, int version);
};

/// The action of no rule, with no flags.
const TMessAction& EmptyMessAction();

/// One named rule.
class TMessClassification : public TSerialStreamRecord {
public:
    static constexpr TStreamClass kStreamClass{"TMessClassification", 1};

    explicit TMessClassification(std::string name = {}) : TSerialStreamRecord(0, std::move(name)) {}

    TMessRule condition;
    TMessAction action;

    void Write(opstream& stream) const override;
    void Read(ipstream& stream, int version) override;
};

/// The ordered rule list. Indexes start at 0.
class TMessClassManager : public TSerialTable<TMessClassification> {
public:
    static constexpr std::string_view kNewMailFile = "rulenew.dat";
    static constexpr std::string_view kHighlightFile = "rulehigh.dat";
    static constexpr std::string_view kDefaultFile = "rules.dat";

    int Count() const { return static_cast<int>(GetCount()); }
    /// Null outside the list.
    TMessClassification* GetRule(int index) const;
    /// Before the index, or at the end for a negative one; the rule gets an id of its own.
    TMessClassification& InsertRule(int index, TMessClassification rule = TMessClassification());
    TMessClassification& AppendRule(TMessClassification rule) { return InsertRule(-1, std::move(rule)); }
    /// Replaces the rule at the index, which keeps its id.
    void SetRule(int index, TMessClassification rule);
    void RemoveRule(int index);
    void SwapRules(int a, int b);

    /// A missing or unreadable file leaves the list as it was; a damaged one is set aside and reported.
    void Load(std::string_view fileName);
    /// Cuts the trailing blanks of the search texts, and writes the list. A failure is shown and gives false.
    bool Save(std::string_view fileName);
    void Load() { Load(kDefaultFile); }
    bool Save() { return Save(kDefaultFile); }
    void LoadNewMailRules() { Load(kNewMailFile); }
    bool SaveNewMailRules() { return Save(kNewMailFile); }
    void LoadHighlightRules() { Load(kHighlightFile); }
    bool SaveHighlightRules() { return Save(kHighlightFile); }
};

/// The action of the first rule that matches record `record` of the table, which stays on it; a record outside the
/// table means the current one. `EmptyMessAction` when none matches.
const TMessAction& FindRecordAction(const TMessClassManager& rules, Data4Mess& table, int32_t record);
const TMessAction& FindMessageAction(const TMessClassManager& rules, TQuilMessage& message);
/// Header fields only, for messages that have no body yet.
const TMessAction& FindHeaderAction(const TMessClassManager& rules, const TQuilMessage& message);

} // namespace quillet
