#pragma once
// Contacts as address books export them (vCard 2.1, 3.0 and 4.0, .vcf) as
// mail-merge rows: one row per contact, under a header of these columns,
// which {Column} fields name:
//
//   Name               FN, the name as shown; where a card has none, the
//                      name's parts in order ("Dr. Ivan Ivanovich Ivanov")
//   Family name, Given name, Additional name, Name prefix, Name suffix
//                      the parts of N
//   Organisation       ORG, its units after the name ("Acme, Sales, East")
//   Title              TITLE
//   Street, Extended address, PO box, City, Region, Postcode, Country
//                      the parts of the preferred ADR (the lowest PREF=, a
//                      "pref" type, else the first address)
//   Home street ... Home country, Work street ... Work country
//                      the same of the preferred home and work address;
//                      each set only when some address of the data has
//                      that type, found by a first pass over the data
//
// A part holding several values (two street lines: "Main St 1,Flat 4") is
// one cell with them joined by ", ". A value with several lines keeps its
// line breaks. A card may repeat a property; the preferred one, else the
// first, is read, and the properties the columns do not use (PHOTO, TEL,
// X-...) are skipped unread. One contact is held at a time.

#include "DataSource.h"
#include "VCardLines.h"
#include "VCardProperty.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrell {

class TVCardReader final : public TRowReader {
 public:
  // Each call starts a new read of the same data from its start.
  using TOpen = std::function<TCsvReader::TSource()>;

  // Reads the data once through to learn its columns; throws what `open`
  // throws.
  explicit TVCardReader(const TOpen& open);

  // Throws EDataError naming the line for a BEGIN:VCARD without its
  // END:VCARD or the reverse, text outside a card, a line that is no
  // property, a version other than 2.1, 3.0 and 4.0, a line longer than
  // TVCardLines::MaxLength, and a used value that cannot be read.
  bool next(std::vector<std::string>& fields) override;
  TDataOptions settled() const override { return {TDataFormat::VCard, {}, {}}; }

 private:
  enum TSlot { FormattedName, Name, Organisation, Title, Address, HomeAddress, WorkAddress, SlotCount };
  struct TLayout {
    std::vector<std::string> columns;
    std::size_t homeColumn = 0;  // of "Home street", 0 where the data has no home address
    std::size_t workColumn = 0;
  };
  struct THeld {
    std::string line;
    std::size_t lineNumber = 0;
    unsigned preference = NotPreferred;
    bool present = false;
  };

  static TLayout LayoutOf(TCsvReader::TSource source);
  static TSlot SlotNamed(std::string_view name);
  bool readCard();
  void skipNestedCard(std::size_t begin);
  void hold(TSlot slot, unsigned preference);
  void putRow(std::vector<std::string>& fields);
  bool decode(TSlot slot, std::string& out);
  void putAddress(TSlot slot, std::vector<std::string>& fields, std::size_t column);

  TLayout layout_;
  TVCardLines lines_;
  bool headerGiven_ = false;
  TVCardVersion version_ = TVCardVersion::V30;
  std::array<THeld, SlotCount> held_;
  std::string line_;
  TVCardProperty property_;
  std::string decoded_;
  std::string scratch_;
  std::vector<std::string> parts_;
};

}  // namespace tovrell
