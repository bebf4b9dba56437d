#pragma once

// What the editor tests share: open tables, one account, and editors made as the program makes them.

#include "msgwin/edit_frame.h"
#include "msgwin/mail_edit_dlg.h"
#include "richtext/ui/tx_control.h"
#include "store/account.h"
#include "store/mime_to_message.h"
#include "store/signatures.h"
#include "store/skein_fixture.h"

#include <QApplication>
#include <QPointer>

#include <memory>
#include <vector>

namespace quillet {

class EditorTest : public DataObjectTest {
protected:
    EditorTest()
    {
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
        for (const QPointer<skeinChild>& frame : frames_)
            delete frame.data();
    }

    /// An editor prepared as the callers prepare one, and shown.
    TEMailEditDlg& Edit(int32_t parent, int32_t record, int32_t flags = 0, bool toAll = false)
    {
        skeinChild* frame = nullptr;
        TEMailEditDlg* editor = CreateMailEditWindow(nullptr, &frame);
        frames_.emplace_back(frame);
        editor->SetupMessage(parent, record, flags, toAll);
        frame->show();
        QApplication::processEvents();
        return *editor;
    }

    /// Types at the end of the body, as the user would.
    static void Type(TEMailEditDlg& editor, std::string_view text)
    {
        TTX& body = *editor.GetTextControl();
        body.SetSelection(body.GetTextLength(), body.GetTextLength());
        body.ReplaceSel(text);
    }

    int32_t AddIncoming(std::string_view subject, std::string_view from, std::string_view to = "ann@example.org",
                        std::string_view cc = {})
    {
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
        SignatureTable() = TSigTable();
        return id;
    }

    std::vector<QPointer<skeinChild>> frames_;
};

} // namespace quillet
