// Records the texts of the message boxes shown while it lives: a presenter
// of its own and a stand-in main window (never used as a window), so that
// the message-box wrapper shows its boxes.
#pragma once

#include <string>
#include <vector>

#include "platform/MessageBox.h"

class MessageBoxRecorder : public MessageBoxPresenter {
public:
    MessageBoxRecorder()
    {
        SetMessageBoxPresenter(this);
        SetThreadMainWnd(reinterpret_cast<CWnd*>(&m_marker));
    }
    ~MessageBoxRecorder() override
    {
        SetThreadMainWnd(nullptr);
        SetMessageBoxPresenter(nullptr);
    }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;
    int Show(CWnd*, const std::wstring& text, UINT, UINT) override
    {
        m_texts.push_back(text);
        return IDOK;
    }
    const std::vector<std::wstring>& Texts() const { return m_texts; }

private:
    char m_marker = 0;
    std::vector<std::wstring> m_texts;
};
