// The small XML element tree of the external-cause file: elements with a name, a text, attributes
// and child elements, serialised without indentation. Texts are 8-bit bytes and are written as
// they are; only the five special characters are replaced by their predefined entities.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plox {

class XMLBase {
 public:
  virtual ~XMLBase() = default;

  // The text with '&', '<', '>', '"' and '\'' replaced by "&amp;", "&lt;", "&gt;", "&quot;" and
  // "&apos;"; a text without them comes back unchanged.
  static std::string Escape(std::string_view text);
  static bool IsSpecialChar(char c);
};

class XAttr : public XMLBase {
 public:
  XAttr(std::string name, std::string value) : name_(std::move(name)), value_(std::move(value)) {}

  const std::string& GetName() const { return name_; }
  const std::string& GetValue() const { return value_; }
  // name="escaped value"
  std::string Serialize() const;

 private:
  std::string name_;
  std::string value_;
};

// An element owns copies of its attributes and of its children (a child is copied whole, with its
// own attributes and children).
class XElement : public XMLBase {
 public:
  explicit XElement(std::string name, std::string text = {}) : name_(std::move(name)), text_(std::move(text)) {}

  void AddAttribute(const XAttr& attribute) { attributes_.push_back(attribute); }
  void AddChild(const XElement& child) { children_.push_back(child.Clone()); }
  XElement Clone() const { return *this; }

  const std::string& Name() const { return name_; }
  const std::string& Text() const { return text_; }
  const std::vector<XAttr>& Attributes() const { return attributes_; }
  const std::vector<XElement>& Children() const { return children_; }

  // "<name attr="v"...>" + the children serialised + the escaped text + "</name>" + "\n".
  // Attributes are separated by one blank. The name is not escaped.
  std::string Serialize() const;

 private:
  void SerializeInto(std::string& out) const;

  std::string name_;
  std::string text_;
  std::vector<XAttr> attributes_;
  std::vector<XElement> children_;
};

}  // namespace plox
