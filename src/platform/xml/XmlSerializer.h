#pragma once
// Objects to XML text and back, for any type that names its element and lists its fields:
//
//   struct Score {
//     static constexpr const char* kXmlName = "Score";
//     int level = 0;
//     std::string player;
//     template <class Fields> void XmlFields(Fields& f) { f("level", level); f("player", player); }
//   };
//
// A field is a bool, a number, an enum, text, another such type, or a std::vector of those. Each
// field is a child element; a field missing from the text keeps its default. Errors (malformed
// XML, another root element, a value that does not fit its field) throw XmlError.
#include <charconv>
#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <pugixml.hpp>

namespace vx::xml {

class XmlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace detail {
struct Probe {
  template <class V>
  void operator()(const char*, V&) {}
};
}  // namespace detail

template <class T>
concept Described = requires(T& t, detail::Probe& p) {
  { T::kXmlName } -> std::convertible_to<const char*>;
  t.XmlFields(p);
};

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};

void WriteText(pugi::xml_node node, std::string_view text);
std::string WriteBool(bool v);
std::string WriteSigned(std::int64_t v);
std::string WriteUnsigned(std::uint64_t v);
std::string WriteDouble(double v);
// Each throws XmlError naming `where` when the text is not such a value.
bool ReadBool(std::string_view text, const std::string& where);
std::int64_t ReadSigned(std::string_view text, std::int64_t lo, std::int64_t hi, const std::string& where);
std::uint64_t ReadUnsigned(std::string_view text, std::uint64_t hi, const std::string& where);
double ReadDouble(std::string_view text, const std::string& where);
bool IsNil(pugi::xml_node node);

template <class V>
const char* ItemName() {
  if constexpr (Described<V>)
    return V::kXmlName;
  else
    return "item";
}

template <class V>
void Write(pugi::xml_node node, const V& v);

struct Writer {
  pugi::xml_node node;
  template <class V>
  void operator()(const char* name, const V& v) {
    Write(node.append_child(name), v);
  }
};

template <class V>
void Write(pugi::xml_node node, const V& v) {
  if constexpr (std::is_same_v<V, bool>)
    WriteText(node, WriteBool(v));
  else if constexpr (std::is_enum_v<V>)
    Write(node, static_cast<std::underlying_type_t<V>>(v));
  else if constexpr (std::is_integral_v<V> && std::is_signed_v<V>)
    WriteText(node, WriteSigned(v));
  else if constexpr (std::is_integral_v<V>)
    WriteText(node, WriteUnsigned(v));
  else if constexpr (std::is_floating_point_v<V>)
    WriteText(node, WriteDouble(static_cast<double>(v)));
  else if constexpr (std::is_convertible_v<const V&, std::string_view>)
    WriteText(node, std::string_view(v));
  else if constexpr (IsVector<V>::value) {
    for (const auto& item : v) Write(node.append_child(ItemName<typename V::value_type>()), item);
  } else if constexpr (Described<V>) {
    Writer w{node};
    const_cast<V&>(v).XmlFields(w);  // the writer only reads the fields
  } else {
    static_assert(sizeof(V) == 0, "this field type cannot be written as XML");
  }
}

template <class V>
void Read(pugi::xml_node node, V& v, const std::string& where);

struct Reader {
  pugi::xml_node node;
  const std::string& where;
  template <class V>
  void operator()(const char* name, V& v) {
    if (pugi::xml_node child = node.child(name)) Read(child, v, where + "/" + name);
  }
};

template <class V>
void Read(pugi::xml_node node, V& v, const std::string& where) {
  const std::string_view text = node.text().get();
  if constexpr (std::is_same_v<V, bool>)
    v = ReadBool(text, where);
  else if constexpr (std::is_enum_v<V>) {
    std::underlying_type_t<V> raw{};
    Read(node, raw, where);
    v = static_cast<V>(raw);
  } else if constexpr (std::is_integral_v<V> && std::is_signed_v<V>)
    v = static_cast<V>(ReadSigned(text, std::numeric_limits<V>::min(), std::numeric_limits<V>::max(), where));
  else if constexpr (std::is_integral_v<V>)
    v = static_cast<V>(ReadUnsigned(text, std::numeric_limits<V>::max(), where));
  else if constexpr (std::is_floating_point_v<V>)
    v = static_cast<V>(ReadDouble(text, where));
  else if constexpr (std::is_same_v<V, std::string>)
    v = std::string(text);
  else if constexpr (IsVector<V>::value) {
    v.clear();
    const char* item = ItemName<typename V::value_type>();
    for (pugi::xml_node child : node.children(item)) {
      typename V::value_type e{};
      Read(child, e, where + "/" + item + "[" + std::to_string(v.size()) + "]");
      v.push_back(std::move(e));
    }
  } else if constexpr (Described<V>) {
    Reader r{node, where};
    v.XmlFields(r);
  } else {
    static_assert(sizeof(V) == 0, "this field type cannot be read from XML");
  }
}

std::string Save(const pugi::xml_document& doc);
// The document's root element; throws XmlError when the text is not well-formed XML or has none.
pugi::xml_node Parse(pugi::xml_document& doc, std::string_view text);

}  // namespace detail

template <Described T>
std::string Serialize(const T& value) {
  pugi::xml_document doc;
  detail::Write(doc.append_child(T::kXmlName), value);
  return detail::Save(doc);
}

// Null when the root element is marked nil (xsi:nil="true"): the text holds no object.
template <Described T>
std::unique_ptr<T> Deserialize(std::string_view text) {
  pugi::xml_document doc;
  const pugi::xml_node root = detail::Parse(doc, text);
  if (std::string_view(root.name()) != T::kXmlName)
    throw XmlError(std::string("<") + root.name() + "> was not expected; the text does not hold a " +
                   T::kXmlName);
  if (detail::IsNil(root)) return nullptr;
  auto out = std::make_unique<T>();
  detail::Read(root, *out, T::kXmlName);
  return out;
}

}  // namespace vx::xml
