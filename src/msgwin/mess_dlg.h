#pragma once

#include "richtext/ui/tx_object_windows.h"
#include "services/ui/command_table.h"
#include "services/ui/speed_menu.h"
#include "store/mess_cache.h"
#include "store/quil_message.h"

#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

class QLineEdit;
class QPushButton;

namespace quillet {

class TSkein;
class TTX;
class TTXBase;
class TTXBigStatic;

/// The reading window: one stored message with a header area (the sender and recipients beside their buttons, the
/// subject below) above its body. A body in the rich text control's own format shows in the rich viewer while the
/// settings ask for rich text, any other in the plain paragraph viewer. Showing a message marks it read and queues
/// the read receipt that it asks for, once the window can be seen. It is also the message pane of the browse
/// windows.
class TMessDlg : public QWidget, public TCommandTarget, public TQLObjectMixIn {
    Q_OBJECT

public:
    /// The record number before anything was shown.
    static constexpr int32_t kNothingShown = -2;
    /// FLAGS bit of a message that was answered.
    static constexpr int32_t kRepliedFlag = 1;

    TMessDlg(QWidget* parent, TSkein& skein);
    ~TMessDlg() override;

    /// Shows the record; one that is not in the table shows an empty message.
    void ShowMessage(int32_t record);
    /// Puts the message into the viewer that suits its body and the settings.
    void RenderMessage(TQuilMessage& message);

    int32_t GetRecord() const { return record_; }
    /// A record number above 0 and not above the table's record count.
    bool HasValidRecord() const;
    /// The decrypted copy when there is one, else the cached message of the record.
    TQuilMessage& ShownMessage(TMessCacheRef& holder) const;
    const TQuilMessage* GetDecryptedCopy() const { return decrypted_.get(); }
    const TMessProperties& GetProperties() const { return properties_; }

    TTXBase* GetCurrentViewer() const { return current_; }
    TTX& GetRichViewer() const { return *rich_; }
    TTXBigStatic& GetPlainViewer() const { return *plain_; }
    bool IsRichView() const { return richView_; }
    bool IsIncoming() const { return incoming_; }
    bool ShowsAllFields() const { return allFields_; }
    /// The compact form hides the header area and lets the body fill the window; the browse windows keep it.
    bool GetCompact() const { return headerHidden_; }
    void SetCompact(bool compact);
    const std::string& GetSenderText() const { return sender_; }
    const std::string& GetRecipientsText() const { return recipients_; }

    TTX* GetTextControl() const override;
    const TCommandEntry* FindCommand(Command id) const override;

    /// The text that a reply or a forward takes over from the window's selection, quoted as the settings ask; RTF
    /// when rich text is asked for and the window shows the rich view. Empty without a selection.
    static std::string BuildQuotedText(const TMessDlg& window, bool rich);
    /// Set only while "Reply to All" runs.
    static bool IsReplyingToAll() { return replyToAll_; }

    // The commands.
    void CmReply();
    void CmReplyAll();
    void CmForward();
    void CmForwardQuote();
    void CmResend();
    void CmAttachments();
    void CmShowVCard();
    void CmProperties();
    void CmSpamWizard();
    void CmDecrypt();
    void CmExit();
    void CmAddSenderToBook();
    void CmAddRecipientsToBook();
    void CmRichText();
    void CmHeaderDetail();
    void CmShowAllFields();
    void CmCopyLink();
    void CmPrint();

    // Links.
    /// The target of a field of the rich view, or the web address at the last mouse point of the plain view; the
    /// kind is 1 for a link whose target the field carries.
    std::string GetLinkText(const TQuilMessage& message, int field, uint16_t& kind);
    /// The pointer is over a field of the rich view.
    void EvLinkHovered(int field);
    /// A field of the rich view was clicked: a link to "#name" goes to that anchor, any other is launched.
    void EvLinkClicked(int field);
    int GetLastLink() const { return lastLink_; }
    /// The pointer moved over the rich view: the field under it becomes the last link; off fields, none.
    void EvPointerMoved(const QPoint& point);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildChildren();
    void AddCommands();
    void AddMessageCommands();
    void FillSpeedMenu();
    void LayOutChildren();
    void ApplyHeaderState();
    void ShowHeaderFields(TQuilMessage& message);
    void ColourSubjectLine();
    void RenderRich(TQuilMessage& message, TQuilMessBody& body);
    void RenderPlain(TQuilMessage& message, TQuilMessBody& body);
    void UpdateTextFont();
    void EvRecordChanged(int32_t record);
    void EvRaiseForRecord(int32_t record);
    /// Whether the user can see the window: it is shown and its window is not minimised.
    bool IsSeen() const;
    /// Queues the read receipt and marks the shown message read, once the user can see it.
    void MarkReadWhenSeen();
    void MarkRead();
    /// Brings up the editor that answers the record, or opens one: a reply, an edit of one's own unsent message or,
    /// for forward and quote, a forward with an empty body; then inserts the quotation.
    void OpenReplyEditor(bool forwardQuote);
    void DecryptShown();
    void SaveDecrypted();
    void EncryptStored();

    TSkein& skein_;
    int32_t record_ = kNothingShown;
    TMessProperties properties_;
    bool incoming_ = true;
    bool read_ = true;
    bool allFields_ = false;
    bool hasAttachments_ = false;
    bool hasVCard_ = false;
    bool encrypted_ = false;
    bool txBody_ = false;
    bool richView_ = false;
    bool headerHidden_ = true;
    bool readPending_ = false;
    int lastLink_ = 0;
    QPoint lastMousePoint_;
    std::unique_ptr<TQuilMessage> decrypted_;
    TTXBase* current_ = nullptr;
    TTX* rich_ = nullptr;
    TTXBigStatic* plain_ = nullptr;
    QPushButton* fromButton_ = nullptr;
    QPushButton* toButton_ = nullptr;
    QLineEdit* senderField_ = nullptr;
    QLineEdit* recipientsField_ = nullptr;
    QLineEdit* subjectLine_ = nullptr;
    std::string sender_;
    std::string recipients_;
    TQuilMessHelper shown_;
    TMixInSpeedMenu speedMenu_;

    static bool replyToAll_;
};

} // namespace quillet
