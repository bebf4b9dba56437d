#pragma once

#include "richtext/tx_externals.h"

#include <memory>
#include <vector>

namespace quillet {

class TMessData;
class TMimeObject;
class TQuilMessage;

/// Sorts the text parts of a tree by kind and turns the best rich form into the native document.
class TTextMime {
public:
    TTextMime() = default;
    explicit TTextMime(TMimeObject& root) { Scan(root); }
    TTextMime(const TTextMime&) = delete;
    TTextMime& operator=(const TTextMime&) = delete;
    ~TTextMime();

    void Scan(TMimeObject& root);
    /// The native document part: the one received, else one made from HTML, enriched text or RTF. `converted` tells
    /// whether a conversion ran.
    TMimeObject* MakeTx(bool& converted);

    TTXDocExternals& Externals() { return externals_; }
    TMimeObject* GetTxPart() const { return tx_; }
    TMimeObject* GetRtfPart() const { return rtf_; }
    TMimeObject* GetHtmlPart() const { return html_; }
    TMimeObject* GetEnrichedPart() const { return enriched_; }
    TMimeObject* GetFirstPlainPart() const { return firstPlain_; }
    const std::vector<TMimeObject*>& GetPlainParts() const { return plain_; }
    TMimeObject* GetEncryptedMultipart() const { return encrypted_; }
    TMimeObject* GetEncryptedFirst() const { return encryptedFirst_; }
    TMimeObject* GetEncryptedSecond() const { return encryptedSecond_; }
    TMimeObject* GetVCardPart() const { return vcard_; }
    /// The first rich part found, HTML before enriched text before RTF; null when there is none.
    TMimeObject* GetRichSource() const;

private:
    void Clear();
    void Walk(TMimeObject& part);
    void Classify(TMimeObject& part);

    TMimeObject* root_ = nullptr;
    TTXDocExternals externals_;
    TMimeObject* tx_ = nullptr;
    TMimeObject* rtf_ = nullptr;
    TMimeObject* html_ = nullptr;
    TMimeObject* enriched_ = nullptr;
    TMimeObject* firstPlain_ = nullptr;
    std::vector<TMimeObject*> plain_;
    TMimeObject* encrypted_ = nullptr;
    TMimeObject* encryptedFirst_ = nullptr;
    TMimeObject* encryptedSecond_ = nullptr;
    TMimeObject* vcard_ = nullptr;
    std::unique_ptr<TMimeObject> converted_;
};

/// Fills a message from a received or imported raw message: receipts, priority, state, headers, and the body,
/// vCard and attachments of its parts.
bool MessageFromMessData(TQuilMessage& message, TMessData& raw);
/// Chooses the body among the parts, converting rich text into the native document, keeps the vCard and makes
/// attachments of the rest.
bool MimePartsToMessage(TQuilMessage& message, TMimeObject& root);
/// Offers every attachment-like part with a Content-ID to the rich text readers as a picture.
void CollectInlineParts(TTXDocExternals& externals, TMimeObject& part);
/// Appends an attachment for every part that is not a body form: other types, parts sent as attachments and
/// enclosed messages.
void MimePartToAttachment(TQuilMessage& message, TMimeObject& part);

/// Gives the store these conversions: old rows are read through `MessageFromMessData`, and encrypted bodies are
/// made from `BuildMimeParts` and read back through `MimePartsToMessage`. Start-up calls it once.
void ConnectMimeConversions();

} // namespace quillet
