// Captures the message forms shown while an object of this class lives.
#pragma once

#include <string>
#include <vector>

#include "utilities/message/message.h"

namespace apptest {

struct ShownForm {
  int code;
  int style;
  std::string title;
  std::string text;
};

class FormCapture {
 public:
  FormCapture() : previous_(UiSetFormHook(&FormCapture::hook)) { shown().clear(); }
  ~FormCapture() { UiSetFormHook(previous_); }
  FormCapture(const FormCapture&) = delete;
  FormCapture& operator=(const FormCapture&) = delete;
  static std::vector<ShownForm>& shown() {
    static std::vector<ShownForm> forms;
    return forms;
  }

 private:
  static int hook(int code, int style, const char* title, const char* text, int, const int*, int) {
    shown().push_back({code, style, title ? title : "", text ? text : ""});
    return 0;  // the first button
  }
  UiFormHook previous_;
};

}  // namespace apptest
