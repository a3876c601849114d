// The XML editor on the Windows build, under wine: the document checks shared with the native
// tests (tests/support/xml_document_cases.h), with the same outcome for each.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "tests/support/xml_document_cases.h"
#include "tests/win32/win32_test_support.h"

namespace {

using win32_test::ScratchDir;

class DocumentCheck : public testing::TestWithParam<std::size_t> {};

TEST_P(DocumentCheck, Holds) {
    ScratchDir dir;
    xml_document_cases::Checks()[GetParam()].second(dir.Path());
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, DocumentCheck,
                         testing::Range<std::size_t>(0, xml_document_cases::Checks().size()),
                         [](const testing::TestParamInfo<std::size_t>& param) {
                             return std::string(xml_document_cases::Checks()[param.param].first);
                         });

}  // namespace
