// An engine window that keeps every region notice it is given, before the scene merges them.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Owindow.h"
#include "graph/Ograph.h"

namespace gwtest {

struct Notice {
    OGraph* source;
    std::uint8_t kind;
    ORECT rect;
};

class NoticeWindow : public OWindow {
public:
    using OWindow::OWindow;
    void RecordRegion(OGraph* top, OGraph* source, std::uint8_t kind, const ORECT& rect) override {
        notices.push_back({source, kind, rect});
        OWindow::RecordRegion(top, source, kind, rect);
    }
    // How many notices of this kind arrived.
    int Count(std::uint8_t kind) const {
        int n = 0;
        for (const Notice& e : notices) n += e.kind == kind;
        return n;
    }
    std::vector<Notice> notices;
};

}  // namespace gwtest
