// The forms file reader over any text, then every edit on every control
// and the submission of every form. The set's references stay inside it
// (a control's options, a form index), a submission's urlencoded body
// holds only its own alphabet, and nothing leaks.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/bytes.h"
#include "platform/textstream.h"
#include "tabiro/core/page/form_data.h"
#include "tabiro/core/page/form_encoding.h"

static void check(bool ok) {
  if (!ok) abort();
}

static bool inAlphabet(char c) {
  return isAsciiLetter(c) || isAsciiDigit(c) || strchr("*-._+%&=", c) != nullptr;
}

static void submitEach(FormSet* set) {
  static FormPair pairs[256];
  for (int f = -1; f < set->formCount; ++f) {
    int n = formPairs(set, f, nullptr, pairs, 256);
    if (n > 256) continue;
    for (int i = 0; i < n; ++i) check(pairs[i].name && pairs[i].value);
    const char* charset = f >= 0 ? formCharset(&set->forms[f]) : "UTF-8";
    FormBody body{};
    if (encodeUrlencoded(pairs, n, charset, &body) != kFormEncoded) continue;
    check(strlen(body.bytes) == body.length);
    for (size_t i = 0; i < body.length; ++i) check(inAlphabet(body.bytes[i]));
    releaseFormBody(&body);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TextStream* in = textOpenMemory(data, size);
  FormSet* set = readFormSetFrom(in);
  textClose(in);
  if (!set) return 0;
  for (int i = 0; i < set->controlCount; ++i) {
    FormControl* c = &set->controls[i];
    check(c->firstOption >= 0 && c->firstOption + c->optionCount <= set->optionCount);
    check(c->name && c->value && c->defaultValue);
    toggleControl(set, c);
    setControlValue(set, c, "v\n");
    for (int k = -1; k <= c->optionCount; ++k) chooseOption(set, c, k);
    submitsImplicitly(set, c);
  }
  submitEach(set);
  for (int f = -1; f < set->formCount; ++f) resetForm(set, f);
  submitEach(set);
  releaseFormSet(set);
  return 0;
}
