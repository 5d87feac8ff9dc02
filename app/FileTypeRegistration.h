#pragma once

namespace tovrell {
// Registers the .tvl document type with the desktop for this executable, so
// documents show their type and open here with a double-click. Throws
// ERegistryException when an entry cannot be written.
void RegisterDocumentType();

}  // namespace tovrell
