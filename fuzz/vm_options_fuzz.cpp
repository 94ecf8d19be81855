// The reader of the app.vmoptions files a user edits after installation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vm_options_file.h"

namespace {

// One variable stands for the environment, holding blanks and a "%", so that expanded text is
// never read as a line end or a comment. The real environment is the Windows layer's.
int Lookup(void*, const char* name, text_t* out) {
  if (std::strcmp(name, "ODD") != 0) return 0;
  text_append(out, " # %ODD% \t");
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  text_t out = {};
  text_append(&out, "-Dbefore=1");
  text_append_n(&out, "", 1);
  const size_t kept = out.size;
  vm_options_error_t error;
  int count =
      vm_options_parse(reinterpret_cast<const char*>(data), size, &out, Lookup, nullptr, &error);
  if (count == -1) {
    // A refused file adds nothing and says why.
    if (out.size != kept || error.problem == VM_OPTIONS_FINE) std::abort();
  } else if (count >= 0) {
    // Each option is followed by its zero byte, and none is empty.
    size_t zeros = 0;
    for (size_t i = kept; i < out.size; ++i) {
      if (out.data[i] == 0) {
        if (i == kept || out.data[i - 1] == 0) std::abort();
        ++zeros;
      }
    }
    if (zeros != static_cast<size_t>(count)) std::abort();
  }
  text_free(&out);
  return 0;
}
