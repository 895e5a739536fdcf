// The screens run with the system's tax rules in place, as the program installs them at its start (the login reads
// the branch's parts options through them).

#include "fiscal/regras_fiscais_padrao.h"

#include <gtest/gtest.h>

namespace {

class RegrasFiscaisInstaladas : public ::testing::Environment {
public:
    void SetUp() override { ombrexa::InstalaRegrasFiscaisPadrao(); }
};

const auto *const kRegras = ::testing::AddGlobalTestEnvironment(new RegrasFiscaisInstaladas);

} // namespace
