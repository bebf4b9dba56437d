/*
 * Gives each test its own accounts and signatures, and editors that write to the tables of the
 * base fixture. Edit makes and shows an editor; the other helpers put messages or signatures into
 * the tables, or read rows back as whole messages. They share the message table and move its
 * current row, so a test that writes to a row goes to it first.
 */
#pragma once

// What the editor tests share: open tables, one account, and editors made as the program makes them.

#include "fhtool/ui/edit_box.h"
#include "msgwin/edit_frame.h"
#include "msgwin/mail_edit_dlg.h"
#include "richtext/ui/tx_control.h"
#include "store/account.h"
#include "store/mime_to_message.h"
#include "store/signatures.h"
#include "store/skein_fixture.h"

#include <QApplication>
#include <QImage>
#include <QPointer>

#include <memory>
#include <vector>

namespace quillet {

class EditorTest : public DataObjectTest {
protected:
    EditorTest()
    {
        // Both tables are global to the program; replacing them keeps accounts and signatures of
        // an earlier test out of this one.
        GetAccountTable() = TAccountTable();
        SignatureTable() = TSigTable();
        Open();
        ConnectMimeConversions();
        TAccount& account = GetAccountTable().GetCurrentAccount();
        account.user.emailAddress = "ann@example.org";
        EXPECT_TRUE(GetAccountTable().Save());
    }

    ~EditorTest() override
    {
        // A frame that was closed and deleted during the test has left a null pointer here, and
        // deleting null does nothing.
        for (const QPointer<skeinChild>& frame : frames_)
            delete frame.data();
    }

    /// An editor prepared as the callers prepare one, and shown.
    TEMailEditDlg& Edit(int32_t parent, int32_t record, int32_t flags = 0, bool toAll = false)
    {
        skeinChild* frame = nullptr;
        TEMailEditDlg* editor = CreateMailEditWindow(nullptr, &frame);
        frames_.emplace_back(frame);
        // The rows decide the kind of editor: -1 for both starts a new message, a parent alone
        // makes a reply or forward, and a record alone opens a stored message.
        editor->SetupMessage(parent, record, flags, toAll);
        frame->show();
        QApplication::processEvents();
        return *editor;
    }

    /// Writes and queues a letter with bold text, a link, an 8x6 red picture and the attached file "notes.txt", to
    /// the address; gives the queued row.
    int32_t QueueFormattedLetter(std::string_view to, std::string_view subject = {})
    {
        const Path picture = home_ / "red.png";
        QImage red(8, 6, QImage::Format_RGB32);
        red.fill(Qt::red);
        EXPECT_TRUE(red.save(QString::fromStdString(picture.string())));
        const Path notes = home_.Write("notes.txt", "Attached text\n");
        TEMailEditDlg& editor = Edit(-1, -1);
        TTX& body = *editor.GetTextControl();
        editor.findChild<TEditBox*>("to")->SetText(to);
        if (!subject.empty())
            editor.findChild<TEditBox*>("subject")->SetText(subject);
        body.ReplaceSel("Hello ");
        // With nothing selected, the style applies to what is inserted next, so it is switched on
        // and off around the one word.
        body.SetSelStyle(kStyleBold, true);
        body.ReplaceSel("bold");
        body.SetSelStyle(kStyleBold, false);
        body.ReplaceSel(" world, see ");
        editor.InsertLink("https://example.org/", "our site");
        body.ReplaceSel(". ");
        EXPECT_TRUE(body.InsertPictureFile(picture, true));
        editor.Message().AttachFile(notes.string());
        editor.CmQueue();
        return editor.GetRecordNumber();
    }

    /// Types at the end of the body, as the user would.
    static void Type(TEMailEditDlg& editor, std::string_view text)
    {
        TTX& body = *editor.GetTextControl();
        // An empty selection at the end makes ReplaceSel insert instead of replacing.
        body.SetSelection(body.GetTextLength(), body.GetTextLength());
        body.ReplaceSel(text);
    }

    int32_t AddIncoming(std::string_view subject, std::string_view from, std::string_view to = "ann@example.org",
                        std::string_view cc = {})
    {
        // The fixed date and the two-line body turn up word for word in the quoting test.
        TQuilMessage message;
        message.SetHeaderValue("Subject", subject);
        message.SetHeaderValue("From", from);
        message.SetHeaderValue("Date", "Tue, 29 Dec 2026 09:00:00 +0000");
        message.SetTo(to);
        message.SetCC(cc);
        message.SetBodyString("The parent's text.\nSecond line.");
        message.Properties().cabinetCode = std::string(kInBoxCode);
        return Mess().AppendMessage(message, true);
    }

    TQuilMessage Row(int32_t record)
    {
        TQuilMessage message;
        Mess().Go(record);
        Mess().ReadMessage(message);
        return message;
    }

    static std::string BodyOf(const TQuilMessage& message)
    {
        // The stored bytes may run past the body's length or hold a closing NUL, so the text is
        // cut at whichever comes first.
        std::string text = message.Body().GetBytes().substr(0, message.Body().GetLength());
        if (const size_t end = text.find('\0'); end != std::string::npos)
            text.resize(end);
        return text;
    }

    int32_t AddSignature(std::string name, std::string text)
    {
        TSigTable table;
        table.Load();
        const int32_t id = table.Add(TSignature(std::move(name), std::move(text)));
        table.SetModified();
        EXPECT_TRUE(table.Save());
        // The signature was saved through a table of its own; the shared one is emptied so that it
        // does not keep an older list.
        SignatureTable() = TSigTable();
        return id;
    }

    std::vector<QPointer<skeinChild>> frames_;
};

} // namespace quillet
