#pragma once
// A part's XML read with expat a piece at a time, so no part is ever held
// whole. Names arrive split into their namespace and local name, so a
// prefix chosen by the writer matters not. A document type declaration,
// which no spreadsheet part has, is refused: with it go entity expansions
// that could make a small part large.

#include "ZipArchive.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

struct XML_ParserStruct;

namespace tovrell {

struct TXmlName {
  std::string_view space;  // empty for a name in no namespace
  std::string_view local;
  bool is(std::string_view inSpace, std::string_view name) const { return local == name && space == inSpace; }
};

// Attributes as expat gives them: name, value, ..., null.
class TXmlAttributes {
 public:
  explicit TXmlAttributes(const char** attributes) : attributes_(attributes) {}
  // The value of the attribute, null when the element has none.
  const char* find(std::string_view space, std::string_view local) const;
  // Name, value, ..., null; a name in no namespace is the local name alone.
  const char** all() const { return attributes_; }

 private:
  const char** attributes_;
};

class TXmlHandler {
 public:
  virtual ~TXmlHandler() = default;
  // May throw: the fault ends the parse and is what parse() throws.
  virtual void start(const TXmlName& name, const TXmlAttributes& attributes) = 0;
  virtual void end(const TXmlName& name) = 0;
  virtual void text(std::string_view) {}
};

class TXmlStream {
 public:
  TXmlStream(TZipPart part, TXmlHandler& handler);
  ~TXmlStream();
  TXmlStream(const TXmlStream&) = delete;
  TXmlStream& operator=(const TXmlStream&) = delete;

  // Parses on until a handler pauses or the part ends; false once it has
  // ended. Throws what a handler threw, or EDataError naming the part and
  // line of XML that is not well-formed.
  bool parse();
  // From a handler: parse() returns once the current event is done.
  void pause();
  // The line being parsed, from 1.
  std::uint64_t line() const;
  const std::string& partName() const { return part_.name(); }

  // The whole part through `handler`.
  static void ParseWhole(TZipPart part, TXmlHandler& handler);

  // The most XML read on without a single element or text coming of it (a
  // tag, a comment): far more than any spreadsheet's longest.
  static constexpr std::uint64_t MaxTokenBytes = std::uint64_t{4} << 20;

 private:
  struct TFree {
    void operator()(XML_ParserStruct* parser) const;
  };
  static void OnStart(void* self, const char* name, const char** attributes);
  static void OnEnd(void* self, const char* name);
  static void OnText(void* self, const char* text, int length);
  static void OnDoctype(void* self, const char*, const char*, const char*, int);
  template <typename Event>
  void guarded(Event&& event);
  void check(int status);

  TZipPart part_;
  TXmlHandler& handler_;
  std::unique_ptr<XML_ParserStruct, TFree> parser_;
  std::exception_ptr failure_;
  bool suspended_ = false;
  bool finished_ = false;
  std::uint64_t fed_ = 0;        // bytes given to expat
  std::uint64_t lastEvent_ = 0;  // what had been given when a handler last ran
};

}  // namespace tovrell
