// Names each case of a table after its row's `name`.
#pragma once

#include <string>

#include <gtest/gtest.h>

namespace sieve::test {

struct row_name {
    template <class Row>
    std::string operator()(const testing::TestParamInfo<Row>& info) const {
        return info.param.name;
    }
};

}  // namespace sieve::test
