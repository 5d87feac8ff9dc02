/*
 * Turns vCard data into table rows, a header first and then one row for each card. The data is
 * opened twice: the first pass only finds out whether home or work address columns are needed, the
 * second feeds the rows. For each row, readCard keeps the raw line of the best property for each
 * slot, and putRow decodes just those lines once the card has ended. The line, property and
 * decoding buffers are members reused from call to call, so a decoded value has to be used up
 * before the next decode overwrites it.
 */
#include "VCardReader.h"

#include "CodePage.h"

#include <tuple>

namespace tovrell {

namespace {

// The columns in their order.
constexpr std::array<const char*, 8> PersonColumns = {
    "Name",        "Family name", "Given name",   "Additional name",
    "Name prefix", "Name suffix", "Organisation", "Title",
};
// Indexes into PersonColumns, so both must keep the same order. Family to Suffix also follow the
// order of the parts of N, because putRow writes part i to FamilyColumn + i. AddressColumn, 8, is
// the first column after the person's.
enum TPersonColumn : std::size_t {
  NameColumn,
  FamilyColumn,
  GivenColumn,
  AdditionalColumn,
  PrefixColumn,
  SuffixColumn,
  OrganisationColumn,
  TitleColumn,
  AddressColumn
};
constexpr std::array<const char*, 7> AddressColumns = {
    "Street", "Extended address", "PO box", "City", "Region", "Postcode", "Country",
};
// In lower case because LayoutOf puts "Home " or "Work " before them.
constexpr std::array<const char*, 7> TypedAddressColumns = {
    "street", "extended address", "PO box", "city", "region", "postcode", "country",
};
// Where each address column's part is in ADR: PO box, extended address,
// street, locality, region, postal code, country.
constexpr std::array<std::size_t, 7> AddressPartOfColumn = {2, 1, 0, 3, 4, 5, 6};
constexpr std::size_t AddressParts = 7;
constexpr std::size_t NameParts = 5;

std::string LineError(std::size_t line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + what;
}

bool IsVCard(std::string_view value) { return EqualsIgnoringAsciiCase(TrimmedSpace(value), "VCARD"); }

}  // namespace

TVCardReader::TVCardReader(const TOpen& open) : layout_(LayoutOf(open())), lines_(open()) {}

// The columns, with the typed addresses' where some address of the data has
// the home or the work type. A fault ends the search: the read proper meets
// it and names it.
TVCardReader::TLayout TVCardReader::LayoutOf(TCsvReader::TSource source) {
  // Both flags only ever go from false to true, so the pass can stop at the first point where both
  // are set.
  bool home = false;
  bool work = false;
  TVCardLines lines(std::move(source));
  std::string line;
  TVCardProperty property;
  try {
    while (!(home && work) && lines.next(line, false)) {
      if (!ParseVCardProperty(TrimmedSpace(line), property) || !EqualsIgnoringAsciiCase(property.name, "ADR"))
        continue;
      const TVCardParameters parameters = ParametersOf(property.parameters);
      home = home || parameters.home;
      work = work || parameters.work;
    }
  } catch (const EDataError&) {
  }
  TLayout layout;
  layout.columns.assign(PersonColumns.begin(), PersonColumns.end());
  layout.columns.insert(layout.columns.end(), AddressColumns.begin(), AddressColumns.end());
  // The typed sets follow the 8 person and 7 address columns: the home set starts at 15, the work
  // set at 22, or at 15 when there is no home set. Since column 0 is the name, 0 can stand for an
  // absent set.
  for (const auto& [typed, prefix, column] :
       {std::tuple{home, "Home ", &layout.homeColumn}, std::tuple{work, "Work ", &layout.workColumn}}) {
    if (!typed) continue;
    *column = layout.columns.size();
    for (const char* part : TypedAddressColumns) layout.columns.push_back(prefix + std::string(part));
  }
  return layout;
}

// SlotCount means that the columns do not use the property. HomeAddress and WorkAddress are not
// answered here: readCard picks them from the parameters of an ADR.
TVCardReader::TSlot TVCardReader::SlotNamed(std::string_view name) {
  if (EqualsIgnoringAsciiCase(name, "FN")) return FormattedName;
  if (EqualsIgnoringAsciiCase(name, "N")) return Name;
  if (EqualsIgnoringAsciiCase(name, "ORG")) return Organisation;
  if (EqualsIgnoringAsciiCase(name, "TITLE")) return Title;
  if (EqualsIgnoringAsciiCase(name, "ADR")) return Address;
  return SlotCount;
}

// The header comes first even when the data holds no card.
bool TVCardReader::next(std::vector<std::string>& fields) {
  if (!headerGiven_) {
    headerGiven_ = true;
    fields = layout_.columns;
    return true;
  }
  if (!readCard()) return false;
  putRow(fields);
  return true;
}

// Reads up to the next card's END:VCARD, holding the properties the
// columns use; false at the end of the data.
bool TVCardReader::readCard() {
  // Between cards only blank lines are accepted; the loop is left with the BEGIN:VCARD line just
  // read.
  for (;;) {
    if (!lines_.next(line_, false)) return false;
    if (TrimmedSpace(line_).empty()) continue;
    const bool property = ParseVCardProperty(TrimmedSpace(line_), property_);
    if (property && EqualsIgnoringAsciiCase(property_.name, "BEGIN") && IsVCard(property_.value)) break;
    if (property && EqualsIgnoringAsciiCase(property_.name, "END") && IsVCard(property_.value))
      throw EDataError(LineError(lines_.lineNumber(), "END:VCARD without BEGIN:VCARD"));
    throw EDataError(LineError(lines_.lineNumber(), "text outside BEGIN:VCARD ... END:VCARD"));
  }
  const std::size_t begin = lines_.lineNumber();
  // Only the flag is reset; the strings keep their memory for the next card.
  for (THeld& held : held_) held.present = false;
  // Set afresh for each card, so a 2.1 card does not change how the next one is read. It holds
  // until a VERSION line says otherwise.
  version_ = TVCardVersion::V30;
  bool agent = false;  // the last property was a 2.1 AGENT whose card follows
  for (;;) {
    // The version seen so far decides how the next line is read, so VERSION takes effect from the
    // line after it.
    if (!lines_.next(line_, version_ == TVCardVersion::V21))
      throw EDataError(LineError(begin, "BEGIN:VCARD without END:VCARD"));
    if (TrimmedSpace(line_).empty()) continue;
    if (!ParseVCardProperty(TrimmedSpace(line_), property_))
      throw EDataError(LineError(lines_.lineNumber(), "a line that is no property (no \":\" after a name)"));
    const std::string_view name = property_.name;
    if (EqualsIgnoringAsciiCase(name, "BEGIN") && IsVCard(property_.value)) {
      if (!agent)
        throw EDataError(LineError(begin, "BEGIN:VCARD without END:VCARD (another card begins on line " +
                                              std::to_string(lines_.lineNumber()) + ")"));
      skipNestedCard(begin);
      agent = false;
      continue;
    }
    // Set only by an AGENT with an empty value and cleared by any other property, so a nested
    // BEGIN:VCARD is accepted directly after it, blank lines aside.
    agent = EqualsIgnoringAsciiCase(name, "AGENT") && TrimmedSpace(property_.value).empty();
    if (EqualsIgnoringAsciiCase(name, "END") && IsVCard(property_.value)) return true;
    if (EqualsIgnoringAsciiCase(name, "VERSION")) {
      const std::string_view version = TrimmedSpace(property_.value);
      if (version == "2.1")
        version_ = TVCardVersion::V21;
      else if (version == "3.0")
        version_ = TVCardVersion::V30;
      else if (version == "4.0")
        version_ = TVCardVersion::V40;
      else
        throw EDataError(LineError(lines_.lineNumber(), "vCard version \"" + std::string(version) +
                                                            "\" is none of 2.1, 3.0 and 4.0"));
      continue;
    }
    const TSlot slot = SlotNamed(name);
    if (slot == SlotCount) continue;
    const TVCardParameters parameters = ParametersOf(property_.parameters);
    // One address can fill three slots: an ADR with TYPE=home,work competes for the general, the
    // home and the work address, each with its own best preference so far.
    hold(slot, parameters.preference);
    if (slot != Address) continue;
    if (parameters.home) hold(HomeAddress, parameters.preference);
    if (parameters.work) hold(WorkAddress, parameters.preference);
  }
}

// A 2.1 AGENT's card inside the card begun on line `begin`: none of its
// values are the contact's.
void TVCardReader::skipNestedCard(std::size_t begin) {
  // Depth starts at 1 for the BEGIN already read. A further BEGIN makes it 2, and two ENDs bring
  // it to 0. Lines that are no property are passed over here, unlike in the outer card, and a
  // nested VERSION leaves version_ alone.
  for (std::size_t depth = 1; depth > 0;) {
    if (!lines_.next(line_, version_ == TVCardVersion::V21))
      throw EDataError(LineError(begin, "BEGIN:VCARD without END:VCARD"));
    if (!ParseVCardProperty(TrimmedSpace(line_), property_) || !IsVCard(property_.value)) continue;
    if (EqualsIgnoringAsciiCase(property_.name, "BEGIN")) ++depth;
    if (EqualsIgnoringAsciiCase(property_.name, "END")) --depth;
  }
}

// The lower number wins and a tie keeps the earlier line: of PREF=2, PREF=1 and PREF=1 the second
// stays. The whole line is copied because property_ only views line_, which the next read
// overwrites.
void TVCardReader::hold(TSlot slot, unsigned preference) {
  THeld& held = held_[slot];
  if (held.present && held.preference <= preference) return;
  held.line.assign(line_);
  held.lineNumber = lines_.lineNumber();
  held.preference = preference;
  held.present = true;
}

// The held value of `slot` as UTF-8 with its escapes, false where the card
// has none.
bool TVCardReader::decode(TSlot slot, std::string& out) {
  out.clear();
  const THeld& held = held_[slot];
  if (!held.present) return false;
  // The line was parsed successfully before it was held, so the result needs no check. property_
  // now views held.line. Decoding waits until the card has ended, so version_ is the card's final
  // one even if VERSION came after this property.
  ParseVCardProperty(TrimmedSpace(held.line), property_);
  DecodeVCardValue(property_, ParametersOf(property_.parameters), version_, held.lineNumber, out, scratch_);
  return true;
}

void TVCardReader::putAddress(TSlot slot, std::vector<std::string>& fields, std::size_t column) {
  if (!decode(slot, decoded_)) return;
  // The count returned is the limit to go by, not parts_.size(), as parts_ may still hold texts of
  // an earlier value. For ";;Main St 1;Omsk" it is 4: Street takes part 2, City part 3, and
  // Region, part 4, stays empty.
  const std::size_t parts = SplitVCardParts(decoded_, version_ != TVCardVersion::V21, AddressParts, parts_);
  for (std::size_t i = 0; i < AddressColumns.size(); ++i)
    if (AddressPartOfColumn[i] < parts) fields[column + i].assign(parts_[AddressPartOfColumn[i]]);
}

void TVCardReader::putRow(std::vector<std::string>& fields) {
  fields.resize(layout_.columns.size());
  for (std::string& field : fields) field.clear();
  const bool commaLists = version_ != TVCardVersion::V21;

  // N goes first, since the fallback for a missing or blank FN below is built from the columns it
  // fills.
  if (decode(Name, decoded_)) {
    const std::size_t parts = SplitVCardParts(decoded_, commaLists, NameParts, parts_);
    for (std::size_t i = 0; i < parts; ++i) fields[FamilyColumn + i].assign(parts_[i]);
  }
  std::string& name = fields[NameColumn];
  if (decode(FormattedName, decoded_)) UnescapeVCardText(decoded_, name);
  if (TrimmedSpace(name).empty()) {
    name.clear();
    for (const std::size_t part : {PrefixColumn, GivenColumn, AdditionalColumn, FamilyColumn, SuffixColumn}) {
      if (fields[part].empty()) continue;
      if (!name.empty()) name += ' ';
      name += fields[part];
    }
  }
  if (decode(Organisation, decoded_)) {
    // A comma in ORG is plain text in every version, hence no comma lists, and the number of units
    // has no limit. Empty units are left out: "Acme;;East" becomes "Acme, East".
    const std::size_t parts = SplitVCardParts(decoded_, false, static_cast<std::size_t>(-1), parts_);
    std::string& organisation = fields[OrganisationColumn];
    for (std::size_t i = 0; i < parts; ++i) {
      if (parts_[i].empty()) continue;
      if (!organisation.empty()) organisation += ", ";
      organisation += parts_[i];
    }
  }
  if (decode(Title, decoded_)) UnescapeVCardText(decoded_, fields[TitleColumn]);
  putAddress(Address, fields, AddressColumn);
  if (layout_.homeColumn != 0) putAddress(HomeAddress, fields, layout_.homeColumn);
  if (layout_.workColumn != 0) putAddress(WorkAddress, fields, layout_.workColumn);
}

}  // namespace tovrell
