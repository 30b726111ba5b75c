#pragma once
// A level list entry's best time: the Text on the same object shows the saved best of its level
// when the menu starts, and nothing for a level never finished.

#include "platform/core/component.h"

namespace sky {
template <typename T> class TypeBuilder;
} // namespace sky

namespace sky::records {

class BestTimeLabel : public Component {
    SKY_COMPONENT(BestTimeLabel)
public:
    int level = 0; ///< the level index whose best is shown

    void start() override;
    static void declare(TypeBuilder<BestTimeLabel>& t);
};

} // namespace sky::records
