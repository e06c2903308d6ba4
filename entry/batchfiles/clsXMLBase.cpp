#include "entry/batchfiles/clsXMLBase.h"

namespace plox {

bool XMLBase::IsSpecialChar(char c) { return c == '&' || c == '<' || c == '>' || c == '"' || c == '\''; }

std::string XMLBase::Escape(std::string_view text) {
  size_t specials = 0;
  for (char c : text) specials += IsSpecialChar(c) ? 1 : 0;
  if (specials == 0) return std::string(text);
  std::string out;
  out.reserve(text.size() + specials * 5);
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c; break;
    }
  }
  return out;
}

std::string XAttr::Serialize() const { return name_ + "=\"" + Escape(value_) + "\""; }

void XElement::SerializeInto(std::string& out) const {
  out += '<';
  out += name_;
  for (size_t i = 0; i < attributes_.size(); ++i) {
    out += ' ';
    out += attributes_[i].Serialize();
  }
  out += '>';
  for (const XElement& child : children_) child.SerializeInto(out);
  out += Escape(text_);
  out += "</";
  out += name_;
  out += ">\n";
}

std::string XElement::Serialize() const {
  std::string out;
  SerializeInto(out);
  return out;
}

}  // namespace plox
