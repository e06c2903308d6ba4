// The record-file class: look-ups of dictionary entries by key text or entity number.
#include <string>

#include "common/tables/FieldText.h"
#include "common/tables/clsVorelFile.h"

namespace plox {

using xbase::Data4;
using xbase::Field4;
using xbase::Tag4;

namespace {

std::string_view View(Field4* f) { return f == nullptr ? std::string_view() : xbase::f4view(f); }
std::string_view Trimmed(Field4* f) { return TrimBlanks(View(f)); }

// The common steps of every look-up: select the key tag, note where the table stands, seek, and
// on a miss go back there (or to the top when it stood nowhere). Answers whether the seek hit;
// the table then stands on the hit row.
template <class Seek>
bool SeekKey(Data4* d, Tag4* tag, Seek seek) {
  const bool hasRows = xbase::d4recCount(d) > 0;
  if (hasRows) xbase::d4tagSelect(d, tag);
  const long saved = hasRows ? xbase::d4recNo(d) : 0;
  if (!hasRows) {
    xbase::d4top(d);
    return false;
  }
  if (seek(d) == xbase::r4found) return true;
  if (saved > 0 && saved <= xbase::d4recCount(d)) {
    xbase::d4go(d, saved);
  } else {
    xbase::d4top(d);
  }
  return false;
}

bool SeekText(Data4* d, Tag4* tag, std::string_view key, Field4* keyField) {
  const std::string padded = TVorelFile::PadKey(key, static_cast<size_t>(xbase::f4len(keyField)));
  return SeekKey(d, tag, [&](Data4* t) { return xbase::d4seek(t, padded); });
}

bool SeekNumber(Data4* d, Tag4* tag, uint32_t number) {
  return SeekKey(d, tag, [&](Data4* t) { return xbase::d4seekDouble(t, static_cast<double>(number)); });
}

}  // namespace

std::string TVorelFile::PadKey(std::string_view key, size_t width) {
  std::string padded(key);
  if (padded.size() < width) padded.append(width - padded.size(), ' ');
  return padded;
}

int TVorelFile::LookupKeyText(BbdEntry& entry, std::string_view keyText) {
  if (kind_ != kBbdFile) return 0;
  if (!bbd_ || !bbd_->IsOpen()) return -1;
  if (!SeekText(bbd_->data, bbd_->KEYTXT_TAG, keyText, bbd_->KEYTXT)) return -1;
  entry = BbdEntry();
  entry.ERN = Trimmed(bbd_->ERN);
  const std::string_view attrib = Trimmed(bbd_->ATTRIB);
  entry.ATTRIB = attrib.empty() ? std::string_view("0") : attrib;
  // A QRYLEVEL that is not a whole number reads as 0; the key text is still read.
  entry.QRYLEVEL = WholeNumberOrZero(View(bbd_->QRYLEVEL));
  entry.KEYTXT = Trimmed(bbd_->KEYTXT);
  return 0;
}

int TVorelFile::LookupDictionary(DictEntry& entry, std::string_view keyText) {
  DICT_TBL* t = kind_ == kDictFile ? dict_.get() : kind_ == kThesaurFile ? thesaur_.get() : nullptr;
  if (kind_ != kDictFile && kind_ != kThesaurFile) return 0;
  if (t == nullptr || !t->IsOpen()) return -1;
  if (!SeekText(t->data, t->SUBDICT_TAG, keyText, t->SUBDICT)) return -1;
  // Each number stands alone: one that is not a whole number reads as 0 and the next is read.
  entry = DictEntry();
  entry.LITERAL = Trimmed(t->LITERAL);
  entry.CATEGORY = WholeNumberOrZero(View(t->CATEGORY));
  entry.ATTRIB = WholeNumberOrZero(View(t->ATTRIB));
  entry.RULE1 = WholeNumberOrZero(View(t->RULE1));
  entry.RULE2 = WholeNumberOrZero(View(t->RULE2));
  return 0;
}

int TVorelFile::LookupRule(RuleEntry& entry, std::string_view keyText) {
  if (kind_ != kRuleFile) return 0;
  if (!rule_ || !rule_->IsOpen()) return -1;
  if (!SeekText(rule_->data, rule_->KEY_TAG, keyText, rule_->KEY)) return -1;
  entry = RuleEntry();
  entry.KEY = Trimmed(rule_->KEY);
  entry.RULE = Trimmed(rule_->RULE);
  return 0;
}

int TVorelFile::LookupErn(ErnEntry& entry, uint32_t number) {
  if (kind_ != kErnFile) return 0;
  if (!ern_ || !ern_->IsOpen()) return -1;
  if (!SeekNumber(ern_->data, ern_->ERN_TAG, number)) return -1;
  entry = ErnEntry();
  entry.ERN = Trimmed(ern_->ERN);
  entry.TERM = Trimmed(ern_->TERM);
  return 0;
}

int TVorelFile::LookupExtErn(ExtErnEntry& entry, uint32_t number) {
  if (kind_ != kExtErnFile) return 0;
  if (!extErn_ || !extErn_->IsOpen()) return -1;
  if (!SeekNumber(extErn_->data, extErn_->ERN_TAG, number)) return -1;
  entry = ExtErnEntry();
  entry.ERN = TrimBlanks(View(extErn_->ERN)).substr(0, 6);
  return 0;
}

}  // namespace plox
