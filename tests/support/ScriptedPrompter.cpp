#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

namespace velto::testing {

ScriptedPrompter& ScriptedPrompter::Expect(MsgKind kind, std::string title, std::string text,
                                           MsgButtons buttons, MsgResult answer) {
    boxes_.push_back({kind, std::move(title), std::move(text), buttons, answer});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::ExpectStartingWith(MsgKind kind, std::string title,
                                                       std::string prefix, MsgButtons buttons,
                                                       MsgResult answer) {
    boxes_.push_back({kind, std::move(title), std::move(prefix), buttons, answer, true});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::ExpectFile(std::optional<std::string> answer) {
    files_.push_back(std::move(answer));
    return *this;
}

MsgResult ScriptedPrompter::Ask(MsgKind kind, const std::string& title, const std::string& text,
                                MsgButtons buttons, MsgResult defaultButton) {
    shown_.push_back({kind, title, text, buttons, defaultButton});
    if (boxes_.empty()) {
        ADD_FAILURE() << "unexpected message box: " << text;
        return MsgResult::Cancel;
    }
    Box box = boxes_.front();
    boxes_.pop_front();
    if (box.textIsPrefix) {
        EXPECT_EQ(box.text, text.substr(0, box.text.size()));
    } else {
        EXPECT_EQ(box.text, text);
    }
    EXPECT_EQ(box.title, title) << "title of: " << text;
    EXPECT_EQ(box.kind, kind) << "kind of: " << text;
    EXPECT_EQ(box.buttons, buttons) << "buttons of: " << text;
    return box.answer;
}

std::optional<std::string> ScriptedPrompter::OpenFile(const std::string&, const std::string&,
                                                      const std::string&) {
    if (files_.empty()) {
        ADD_FAILURE() << "unexpected file-open dialog";
        return std::nullopt;
    }
    auto answer = files_.front();
    files_.pop_front();
    return answer;
}

std::optional<std::string> ScriptedPrompter::SaveFile(const std::string&, const std::string&,
                                                      const std::string&, const std::string&) {
    if (files_.empty()) {
        ADD_FAILURE() << "unexpected file-save dialog";
        return std::nullopt;
    }
    auto answer = files_.front();
    files_.pop_front();
    return answer;
}

}  // namespace velto::testing
