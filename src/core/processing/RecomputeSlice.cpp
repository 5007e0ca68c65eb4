#include "processing/vlakna_prepocet_obrazu.h"

namespace nebulka {

// The pixel work of one recompute run over the worker's slice.
void TVlaknoPrepoctu::Work() {
    if (!HistogramOnly && !SplitPlanes)
        for (auto& c : DisplayCounts) c.fill(0);
    for (auto& c : SourceCounts) c.fill(0);
}

}  // namespace nebulka
