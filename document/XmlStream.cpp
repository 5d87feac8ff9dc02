#include "XmlStream.h"

#include "DataError.h"

#include <expat.h>

#include <cstring>

namespace tovrell {

namespace {

// Forbidden anywhere in XML, so it can stand between a namespace and a name.
constexpr char Separator = '\x01';
constexpr int ChunkSize = 128 * 1024;

TXmlName Split(const char* name) {
  const std::string_view whole(name);
  const std::size_t at = whole.find(Separator);
  if (at == std::string_view::npos) return {{}, whole};
  return {whole.substr(0, at), whole.substr(at + 1)};
}

}  // namespace

const char* TXmlAttributes::find(std::string_view space, std::string_view local) const {
  for (const char** a = attributes_; *a; a += 2) {
    const TXmlName name = Split(*a);
    if (name.local == local && name.space == space) return a[1];
  }
  return nullptr;
}

void TXmlStream::TFree::operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }

TXmlStream::TXmlStream(TZipPart part, TXmlHandler& handler)
    : part_(std::move(part)), handler_(handler), parser_(XML_ParserCreateNS(nullptr, Separator)) {
  if (!parser_) throw std::bad_alloc();
  XML_SetUserData(parser_.get(), this);
  XML_SetElementHandler(parser_.get(), OnStart, OnEnd);
  XML_SetCharacterDataHandler(parser_.get(), OnText);
  XML_SetStartDoctypeDeclHandler(parser_.get(), OnDoctype);
}

TXmlStream::~TXmlStream() = default;

// No exception may cross expat's C frames: a handler's is kept, the parse
// stopped, and the exception thrown again once expat has returned.
template <typename Event>
void TXmlStream::guarded(Event&& event) {
  lastEvent_ = fed_;
  if (failure_) return;
  try {
    event();
  } catch (...) {
    failure_ = std::current_exception();
    XML_StopParser(parser_.get(), XML_FALSE);
  }
}

void TXmlStream::OnStart(void* self, const char* name, const char** attributes) {
  auto* stream = static_cast<TXmlStream*>(self);
  stream->guarded([&] { stream->handler_.start(Split(name), TXmlAttributes(attributes)); });
}

void TXmlStream::OnEnd(void* self, const char* name) {
  auto* stream = static_cast<TXmlStream*>(self);
  stream->guarded([&] { stream->handler_.end(Split(name)); });
}

void TXmlStream::OnText(void* self, const char* text, int length) {
  auto* stream = static_cast<TXmlStream*>(self);
  stream->guarded([&] { stream->handler_.text({text, static_cast<std::size_t>(length)}); });
}

void TXmlStream::OnDoctype(void* self, const char*, const char*, const char*, int) {
  auto* stream = static_cast<TXmlStream*>(self);
  stream->guarded([&] {
    throw EDataError(stream->partName() + ", line " + std::to_string(stream->line()) +
                     ": a document type declaration, which no spreadsheet has");
  });
}

void TXmlStream::pause() { XML_StopParser(parser_.get(), XML_TRUE); }

std::uint64_t TXmlStream::line() const { return XML_GetCurrentLineNumber(parser_.get()); }

void TXmlStream::check(int status) {
  if (failure_) std::rethrow_exception(failure_);
  if (status == XML_STATUS_ERROR)
    throw EDataError(partName() + ", line " + std::to_string(line()) + ": " +
                     XML_ErrorString(XML_GetErrorCode(parser_.get())));
  suspended_ = status == XML_STATUS_SUSPENDED;
  if (!suspended_) {
    XML_ParsingStatus parsing;
    XML_GetParsingStatus(parser_.get(), &parsing);
    finished_ = parsing.parsing == XML_FINISHED;
  }
}

bool TXmlStream::parse() {
  if (suspended_) {
    check(XML_ResumeParser(parser_.get()));
    if (suspended_) return true;
  }
  while (!finished_) {
    void* buffer = XML_GetBuffer(parser_.get(), ChunkSize);
    if (!buffer) throw std::bad_alloc();
    const std::size_t got = part_.read(static_cast<char*>(buffer), ChunkSize);
    fed_ += got;
    check(XML_ParseBuffer(parser_.get(), static_cast<int>(got), got == 0));
    // Expat holds a token until its end has come, and reads it again from
    // its start with each piece that does not end it: one huge token would
    // take memory and time without end.
    if (fed_ - lastEvent_ > MaxTokenBytes)
      throw EDataError(partName() + ", line " + std::to_string(line()) + ": a piece of XML longer than " +
                       std::to_string(MaxTokenBytes >> 20) + " MiB, which no spreadsheet has");
    if (got == 0) finished_ = !suspended_;
    if (suspended_) return true;
  }
  return false;
}

void TXmlStream::ParseWhole(TZipPart part, TXmlHandler& handler) {
  TXmlStream stream(std::move(part), handler);
  while (stream.parse()) {
  }
}

}  // namespace tovrell
