// The launcher's option words, %VAR% expansion, class-path builder and JNI class names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "launch_options.h"
#include "text.h"

namespace {

// Three variables stand for the environment: one empty, one holding the characters the rules
// treat specially, one long. The real environment is the Windows layer's and is not here.
int Lookup(void*, const char* name, text_t* out) {
  if (std::strcmp(name, "EMPTY") == 0) return 1;
  if (std::strcmp(name, "ODD") == 0) {
    text_append(out, "%ODD%;a b;\\x;/y;C:");
    return 1;
  }
  if (std::strcmp(name, "LONG") == 0) {
    text_append(out, std::string(300, 'L').c_str());
    return 1;
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Class path, then the launcher's folder, split at the first zero byte.
  std::string input(reinterpret_cast<const char*>(data), size);
  std::string first = input.c_str();
  std::string folder =
      first.size() < input.size() ? std::string(input.c_str() + first.size() + 1) : "C:\\app";

  text_t expanded = {};
  expand_variables(first.c_str(), &expanded, Lookup, nullptr);
  text_free(&expanded);

  // The folder doubles as one extracted file, which joins the list whole.
  text_t classPath = {};
  int items = build_class_path(first.c_str(), folder.c_str(), 1, folder.c_str(), &classPath, Lookup,
                               nullptr);
  size_t ends = 0;
  for (size_t i = 0; i < classPath.size; ++i) ends += classPath.data[i] == 0;
  if (items < 0 || ends != static_cast<size_t>(items)) std::abort();
  text_free(&classPath);

  text_t words = {};
  int count = split_options(first.c_str(), nullptr, &words, Lookup, nullptr);
  // Each word is followed by its zero byte.
  size_t zeros = 0;
  for (size_t i = 0; i < words.size; ++i) zeros += words.data[i] == 0;
  if (count < 0 || zeros != static_cast<size_t>(count)) std::abort();
  text_free(&words);

  text_t jni = {};
  jni_class_name(first.c_str(), &jni);
  if (std::strchr(text_str(&jni), '.') != nullptr) std::abort();
  text_free(&jni);
  is_absolute_path(first.c_str());
  return 0;
}
