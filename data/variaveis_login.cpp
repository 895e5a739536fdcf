/*
 * Loads the per-login values of a user and the workshop scheduling parameters into the application
 * object, then copies them to the caller's out-parameters. AtualizaVarLogin clears the
 * wrong-password marks, records the IP and then fills the extension, seller, department, modality,
 * mechanic and brand type. AtualizaParametros fills the factory-warranty client and turns the four
 * agenda day counts into dates taken from the branch calendar. Both read the results back from the
 * application object, so a value not found in the database keeps what the application held before.
 */
#include "data/variaveis_login.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/consulta_conexao.h"
#include "platform/core/exception.h"
#include "platform/core/programa.h"
#include "platform/db/client_dataset.h"
#include "platform/db/falha_banco.h"

#include <QDate>
#include <vector>

namespace ombrexa {

namespace {
// The first column of the first row, or an invalid value when there is none.
QVariant PrimeiroValor(const QString &sql, const QVariantList &parametros)
{
    // An invalid QVariant lets callers tell a missing row apart from a row whose value is empty or
    // zero.
    auto cds = AbreConsultaConexao(sql, parametros);
    return cds->IsEmpty() ? QVariant() : cds->Fields(0)->Value();
}
} // namespace

void TVariaveisLogin::AtualizaVarLogin(int pUsuario, int pEmpresa, int pRevenda, const QString &pIP,
                                       QString &pRamalUsuario, QString &pModalidade, QString &pTipoMarca,
                                       int &pVendedorUsuario, int &pDepartamentoUsuario, int &pMecanicoUsuario)
{
    TAplicacao *apl = Aplicacao();
    // Without an application or a connection, nothing is updated and the out-parameters are left
    // as they were.
    if (!apl || !dmConexao)
        return;
    try {
        // The user's row may be held by another transaction (someone editing the user): the login waits a while,
        // not as long as the other transaction lasts.
        if (!dmConexao->ExecutaDMLEsperaLimitada(
                QStringLiteral(" update ger_usuario  set IP = ?,     DTA_DIGITACAO_SENHA_ERRADA = "
                               "NULL,     NRO_DIGITACAO_SENHA_ERRADA = NULL where usuario = ?"),
                QVariantList{pIP, pUsuario}))
            dmConexao->LancaErro();
        // Each query below writes to the application only when a row exists, so a missing row
        // keeps the earlier value rather than clearing it.
        QVariant valor = PrimeiroValor(QStringLiteral("select ramal_telefonico from ger_usuario  where usuario = ?"),
                                       {pUsuario});
        if (valor.isValid())
            apl->SetRamalUsuario(valor.toString());
        auto vendedor = AbreConsultaConexao(QStringLiteral("select vendedor, departamento from fat_vendedor  where "
                                                           "empresa = ?   and revenda = ?   and usuario = ?"),
                                            {pEmpresa, pRevenda, pUsuario});
        if (!vendedor->IsEmpty()) {
            apl->SetVendedorUsuario(vendedor->Fields(0)->AsInteger());
            apl->SetDepartamentoUsuario(vendedor->Fields(1)->AsInteger());
        }
        // The department used here is the application's current one, so it is the seller's
        // department found above or, failing that, the one held from before.
        valor = PrimeiroValor(QStringLiteral("select modalidade from ger_departamento  where empresa = ?   and "
                                             "departamento = ?"),
                              {pEmpresa, apl->DepartamentoUsuario()});
        if (valor.isValid())
            apl->SetModalidade(valor.toString());
        valor = PrimeiroValor(QStringLiteral("select mecanico from ofi_mecanico  where empresa = ?   and usuario = ?"),
                              {pEmpresa, pUsuario});
        if (valor.isValid())
            apl->SetMecanicoUsuario(valor.toInt());
        valor = PrimeiroValor(QStringLiteral("select TIPO_MARCA from GER_REVENDA  where EMPRESA = ?   and REVENDA = ?"),
                              {pEmpresa, pRevenda});
        if (valor.isValid())
            apl->SetTipoMarca(valor.toString());
        // The out-parameters are written only here at the end; a swallowed failure above leaves
        // all six untouched.
        pRamalUsuario = apl->RamalUsuario();
        pModalidade = apl->Modalidade();
        pTipoMarca = apl->TipoMarca();
        pVendedorUsuario = apl->VendedorUsuario();
        pDepartamentoUsuario = apl->DepartamentoUsuario();
        pMecanicoUsuario = apl->MecanicoUsuario();
    } catch (const Exception &e) {
        // The user's values are a convenience the login goes on without, but a user row another transaction still
        // holds after the wait ends it, saying so.
        const TFalhaBanco falha = ClassificaErroBanco(DetalheBanco(e));
        if (falha == TFalhaBanco::NotaEmUso || falha == TFalhaBanco::Conflito)
            throw;
    }
}

void TVariaveisLogin::AtualizaParametros(int &pClienteOSGarantiaFabrica, int &iDiasLembrar, int &iDiasPreAgendado,
                                         int &iDiasToleranciaPre, int &iDiasToleranciaLem, bool &pBuscarDados,
                                         QString &pDataLembrar, QString &pDataPreAgendado,
                                         QString &pDataToleranciaPre, QString &pDataToleranciaLem,
                                         const std::function<void(const QString &)> &cbPfMensagem)
{
    TAplicacao *apl = Aplicacao();
    const QVariantList empresaRevenda{apl->Empresa(), apl->Revenda()};
    const QVariant fabricante = PrimeiroValor(QStringLiteral(" select FABRICANTE from OFI_PARAMETRO    where EMPRESA "
                                                             "= ?     and REVENDA = ?     and OS_GARANTIA_FABRICA = 'S'"),
                                              empresaRevenda);
    // The client is set when a branch parameter has OS_GARANTIA_FABRICA 'S', and reset to 0
    // otherwise. The reset is skipped when the value is already 0.
    if (fabricante.isValid())
        apl->SetClienteOSGarantiaFabrica(fabricante.toInt());
    else if (apl->ClienteOSGarantiaFabrica() != 0)
        apl->SetClienteOSGarantiaFabrica(0);

    auto dias = AbreConsultaConexao(QStringLiteral("select AGENDA_DIAS_LEMBRAR, AGENDA_DIAS_PREAGENDA, "
                                                   "AGENDA_DIAS_TOLER_PRE, AGENDA_DIAS_TOLER_LEM from OFI_PARAMETRO "
                                                   "where EMPRESA = ? and REVENDA = ?"),
                                    empresaRevenda);
    // Without a parameter row the four counts keep the values the caller passed in.
    if (!dias->IsEmpty()) {
        iDiasLembrar = dias->Fields(0)->AsInteger();
        iDiasPreAgendado = dias->Fields(1)->AsInteger();
        iDiasToleranciaPre = dias->Fields(2)->AsInteger();
        iDiasToleranciaLem = dias->Fields(3)->AsInteger();
    }

    // Only dates after the processing date with TIPO_DA_DATA 'N' are read, in date order, so
    // uteis[0] is the first such day after processing.
    auto calendario = AbreConsultaConexao(QStringLiteral("select DTA_CALENDARIO from GER_CALENDARIO where EMPRESA = ? "
                                                         "and REVENDA = ? and DTA_CALENDARIO > ? and TIPO_DA_DATA = 'N' "
                                                         "order by DTA_CALENDARIO"),
                                          {apl->Empresa(), apl->Revenda(), FromDateTime(apl->DataProcessamento()).date()});
    std::vector<TDateTime> uteis;
    for (calendario->First(); !calendario->Eof(); calendario->Next())
        uteis.push_back(ToDateTime(calendario->Fields(0)->Value().toDate()));
    // Fewer than 15 such days only turns pBuscarDados off. The flag is never turned on here, so
    // the caller's false also skips the dates. The text, with its leading type tag, goes unchanged
    // to the optional callback.
    if (uteis.size() < 15) {
        if (cbPfMensagem)
            cbPfMensagem(QStringLiteral("mtInformation#$#O calendário para o próximo mês não está cadastrado.\r"
                                        "Acesse o menu: Configuração > Cadastros > Calendário, e inclua os dados "
                                        "solicitados."));
        pBuscarDados = false;
    }
    if (pBuscarDados) {
        // The dates start from the local current time, so a first count of 0 or less sets that
        // time.
        TDateTime d = ToDateTime(AgoraLocal());
        const int contagens[] = {iDiasLembrar, iDiasPreAgendado, iDiasToleranciaPre, iDiasToleranciaLem};
        // The setters are in the same order as the counts, so entry i of each array belongs to the
        // same parameter.
        void (TAplicacao::*setters[])(const TDateTime &) = {&TAplicacao::SetDataLembrar, &TAplicacao::SetDataPreAgendado,
                                                            &TAplicacao::SetDataToleranciaPre,
                                                            &TAplicacao::SetDataToleranciaLem};
        for (int i = 0; i < 4; ++i) {
            // A count picks the day at that position, capped at the last one read. Counts 3, 0,
            // 20, 2 with 16 days give uteis[2], uteis[2] again, uteis[15] and uteis[1]. A count of
            // 0 or less repeats the previous date.
            if (contagens[i] > 0)
                d = uteis[std::min<size_t>(size_t(contagens[i]), uteis.size()) - 1];
            (apl->*setters[i])(d);
        }
    }
    pClienteOSGarantiaFabrica = apl->ClienteOSGarantiaFabrica();
    // The four dates are returned as day/month/year text with the time; when the dates were
    // skipped, they come from what the application already held.
    const QString formato = QStringLiteral("dd/MM/yyyy HH:mm:ss");
    pDataLembrar = FromDateTime(apl->DataLembrar()).toString(formato);
    pDataPreAgendado = FromDateTime(apl->DataPreAgendado()).toString(formato);
    pDataToleranciaPre = FromDateTime(apl->DataToleranciaPre()).toString(formato);
    pDataToleranciaLem = FromDateTime(apl->DataToleranciaLem()).toString(formato);
}

} // namespace ombrexa
