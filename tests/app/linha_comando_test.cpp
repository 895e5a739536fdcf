/*
 * Checks LeLinhaComando, which reads program arguments into a TLinhaComando. Each table case lists
 * its arguments and only the fields expected to differ from a default TLinhaComando, and every
 * field is compared. A second test covers TemUsuarioESenha.
 */
#include "app/linha_comando.h"

#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

struct CasoLinha {
    const char *descricao;
    QStringList argumentos;
    TLinhaComando esperado;
};

// Builds an expected value from a default TLinhaComando plus the given changes, so each case
// states only what differs.
TLinhaComando Com(std::function<void(TLinhaComando &)> ajusta)
{
    TLinhaComando l;
    ajusta(l);
    return l;
}

} // namespace

TEST(LinhaComando, TabelaDeChaves)
{
    // Key names match in any case, and a value ends at a second '='. /PRO is the exception: it
    // keeps everything after the first '=' and is found even inside an argument, so "x/pro=7=8"
    // gives "7=8". User, password, marca and automatic values are upper-cased, and user and marca
    // are trimmed. Empresa, revenda and menu come through unchanged. A key without '=' is ignored,
    // the last occurrence wins, and exactly two arguments that set no key fill the loose pair.
    const std::vector<CasoLinha> casos = {
        {"usuario em minusculas", {"/usu=admin"}, Com([](auto &l) { l.Usuario = "ADMIN"; })},
        {"nome da chave em qualquer caixa", {"/UsU=Admin"}, Com([](auto &l) { l.Usuario = "ADMIN"; })},
        {"segundo igual corta o valor", {"/USU=A=B"}, Com([](auto &l) { l.Usuario = "A"; })},
        {"usuario aparado", {"/USU= joao "}, Com([](auto &l) { l.Usuario = "JOAO"; })},
        {"senha em maiusculas", {"/sen=segredo"}, Com([](auto &l) { l.Senha = "SEGREDO"; })},
        {"empresa e revenda sem mudanca", {"/emp=1", "/REV=02", "/x"},
         Com([](auto &l) { l.Empresa = "1"; l.Revenda = "02"; })},
        {"empresa vazia", {"/EMP=", "/a", "/b"}, Com([](auto &l) { (void)l; })},
        {"menu sem mudanca", {"/men=42900"}, Com([](auto &l) { l.Menu = "42900"; })},
        {"marca aparada em maiusculas", {"/marca= vw"}, Com([](auto &l) { l.Marca = "VW"; })},
        {"processo em qualquer lugar", {"/PROCESSO=5"}, Com([](auto &l) { l.Processo = "5"; })},
        {"processo leva tudo depois do primeiro igual", {"x/pro=7=8"}, Com([](auto &l) { l.Processo = "7=8"; })},
        {"automatico em maiusculas", {"/aut=s"}, Com([](auto &l) { l.Automatico = "S"; })},
        {"automatico exige o igual", {"/AUT", "/AUTO=S"}, Com([](auto &l) { l.DoisArgumentos = true; l.PrimeiroArgumento = "/AUT"; l.SegundoArgumento = "/AUTO=S"; })},
        {"ultima ocorrencia vence", {"/USU=A", "/USU=B", "/MEN=1", "/MEN=2"},
         Com([](auto &l) { l.Usuario = "B"; l.Menu = "2"; })},
        {"chave sem igual nao conta", {"/USU", "/SEN", "/EMP"}, Com([](auto &) {})},
        {"dois argumentos soltos", {"maria", "Senha1"},
         Com([](auto &l) { l.DoisArgumentos = true; l.PrimeiroArgumento = "maria"; l.SegundoArgumento = "Senha1"; })},
        {"tres argumentos nao sao usuario e senha", {"a", "b", "c"}, Com([](auto &) {})},
        {"nenhum argumento", {}, Com([](auto &) {})},
    };
    for (const CasoLinha &caso : casos) {
        SCOPED_TRACE(caso.descricao);
        const TLinhaComando l = LeLinhaComando(caso.argumentos);
        EXPECT_EQ(l.Usuario, caso.esperado.Usuario);
        EXPECT_EQ(l.Senha, caso.esperado.Senha);
        EXPECT_EQ(l.Empresa, caso.esperado.Empresa);
        EXPECT_EQ(l.Revenda, caso.esperado.Revenda);
        EXPECT_EQ(l.Menu, caso.esperado.Menu);
        EXPECT_EQ(l.Processo, caso.esperado.Processo);
        EXPECT_EQ(l.Automatico, caso.esperado.Automatico);
        EXPECT_EQ(l.Marca, caso.esperado.Marca);
        EXPECT_EQ(l.DoisArgumentos, caso.esperado.DoisArgumentos);
        EXPECT_EQ(l.PrimeiroArgumento, caso.esperado.PrimeiroArgumento);
        EXPECT_EQ(l.SegundoArgumento, caso.esperado.SegundoArgumento);
    }
}

TEST(LinhaComando, UsuarioESenhaJuntosMarcamLoginAutomatico)
{
    // Both must be non-empty: an empty /SEN= counts as no password.
    EXPECT_TRUE(LeLinhaComando({"/USU=a", "/SEN=b"}).TemUsuarioESenha());
    EXPECT_FALSE(LeLinhaComando({"/USU=a"}).TemUsuarioESenha());
    EXPECT_FALSE(LeLinhaComando({"/USU=a", "/SEN="}).TemUsuarioESenha());
}
