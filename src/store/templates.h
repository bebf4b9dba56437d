#pragma once

#include "platform/file.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Message templates: a description, a subject and a body in a ".TPL" file of the data directory, from which new
// messages, automatic replies and re-sent messages are built. Their texts may hold text macros and header macros:
// "${Name}" is the value of that header of the message being answered.

namespace quillet {

class Data4Mess;
class TQuilMessage;

class TMessTemplate {
public:
    /// Empty for a template that was never saved.
    const Path& GetFileName() const { return fileName_; }
    const std::string& GetDescription() const { return description_; }
    const std::string& GetSubject() const { return subject_; }
    const std::string& GetBody() const { return body_; }
    void SetDescription(std::string text) { description_ = std::move(text); }
    void SetSubject(std::string text) { subject_ = std::move(text); }
    void SetBody(std::string text) { body_ = std::move(text); }
    void Clear() { *this = TMessTemplate(); }

    /// Takes the path as the file name; false, and the texts as they were, when the file cannot be read.
    bool ReadFile(const Path& path);
    /// Replaces the file atomically and takes the path as the file name. A failure is shown to the user and gives
    /// false.
    bool WriteFile(const Path& path);
    /// Saves the template as a new file of the directory, numbered from `start`, which no other template has.
    bool WriteNewFile(const Path& directory, int start);

    std::string GetBodyFor(const TQuilMessage& source) const;
    /// The body with its text macros expanded for the current account; header macros stay as they are.
    std::string GetExpandedBody() const;

private:
    Path fileName_;
    std::string description_;
    std::string subject_;
    std::string body_;
};

/// "TMPL0000.TPL" and so on.
Path TemplateFileName(const Path& directory, int number);

/// The text with its macros expanded against the source message: "${Name}" by that header's value, and text macros
/// for the source's account. A header macro without its closing brace is kept as it stood.
std::string ExpandTemplateText(std::string_view text, const TQuilMessage& source);

/// Gives the new message the source's account, the template's body and subject.
void ApplyTemplate(const TMessTemplate& messTemplate, TQuilMessage& newMessage, const TQuilMessage& source);

/// Makes the new message an outgoing reply to the source from the current account, to be filed in the out box.
bool SetReplyHeaders(const TMessTemplate& messTemplate, TQuilMessage& newMessage, const TQuilMessage& source);

/// Stores the reply; its record number, or -1 when nothing was stored.
int32_t StoreTemplateReply(const TMessTemplate& messTemplate, const TQuilMessage& source, Data4Mess& table);

/// Replies to a record of the table, which then stands where it stood; -1, and nothing stored, for a record number
/// outside the table.
int32_t ReplyWithTemplate(const TMessTemplate& messTemplate, Data4Mess& table, int32_t record);

/// The templates of the data directory, which the list owns.
class TMessTemplateList {
public:
    size_t GetCount() const { return templates_.size(); }
    TMessTemplate& At(size_t index) const { return *templates_.at(index); }
    TMessTemplate& Add(TMessTemplate messTemplate);
    void Remove(size_t index);

    /// Reads every ".TPL" file of the data directory, in the order of their names; those that cannot be read are
    /// left out.
    void LoadAll();
    /// Writes every template; a new one gets a file name that no file has. False when one could not be written.
    bool SaveAll();

private:
    std::vector<std::unique_ptr<TMessTemplate>> templates_;
};

} // namespace quillet
