#pragma once
// A plate solution written into the file's header: its world coordinate
// cards replace the header's own (those it does not have are taken out, so
// no mixture of two solutions stays), through the header writer (a new file
// takes the old one's place when whole; the data bytes are carried over
// unchanged).
#include <string>
#include <vector>

#include "core/editor/HeaderCards.h"
#include "core/editor/HeaderWriter.h"

namespace nebulka {

/// Sets the solution's cards in `file` and marks the header's other primary
/// world coordinate cards (CTYPEn, CDi_j, PCi_j, CDELTn, CROTAn, SIP terms,
/// PVi_m ...; not those of alternate descriptions) for deletion.
void ApplySkySolution(THlavickaSouboru& file, const std::vector<std::string>& cards);

/// Reads the primary header of `path`, applies the solution and writes the
/// file in place. `readProblem` tells when the header could not be read
/// (the result is then SourceUnreadable or NotFits).
HeaderWriteResult WriteSkySolution(const std::string& path, const std::vector<std::string>& cards,
                                HeaderReadProblem& readProblem);

}  // namespace nebulka
