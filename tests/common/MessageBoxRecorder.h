// Records the texts of the message boxes shown while it lives: a presenter
// of its own and a stand-in main window without a window, so that
// the message-box wrapper shows its boxes.
#pragma once

#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/Wnd.h"

class MessageBoxRecorder : public MessageBoxPresenter {
public:
    MessageBoxRecorder()
    {
        SetMessageBoxPresenter(this);
        SetThreadMainWnd(&m_main);
    }
    ~MessageBoxRecorder() override
    {
        SetThreadMainWnd(nullptr);
        SetMessageBoxPresenter(nullptr);
    }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;
    int Show(CWnd*, const std::wstring& text, UINT type, UINT) override
    {
        m_texts.push_back(text);
        return (type & MB_TYPEMASK) == MB_YESNO && m_question ? m_question : IDOK;
    }
    // The answer to Yes/No boxes (IDOK, neither Yes nor No, until set).
    void AnswerQuestions(int answer) { m_question = answer; }
    const std::vector<std::wstring>& Texts() const { return m_texts; }

private:
    CWnd m_main; // no window behind it
    int m_question = 0;
    std::vector<std::wstring> m_texts;
};
