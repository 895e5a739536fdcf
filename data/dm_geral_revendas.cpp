// Rules of the general module's company, branch, menu and numbering datasets:
// the branch list that follows the company, the defaults and checks of a
// branch, the one head office, the copy of a branch's settings to the companies
// that duplicate it, and the checks that keep the menu tree and the numbering
// consistent.

#include "data/dm_geral.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/consulta_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_geral_server.h"
#include "data/vinculo_modulos.h"
#include "platform/core/exception.h"
#include "platform/core/programa.h"
#include "platform/db/client_dataset.h"
#include "util/formatacao.h"
#include "util/mensagens.h"

#include <QRegularExpression>

namespace ombrexa {

namespace {

// Converts an ASCII literal with Latin-1, which suits the column names and SQL texts here. The
// menu messages hold accented UTF-8 text, so they go through QString::fromUtf8 instead.
QString Lit(const char *s) { return QString::fromLatin1(s); }

// The branch settings that follow a master company's branch into the companies
// that duplicate it.
const char *const kColunasCopiadas[] = {
#include "data/colunas_copia_revenda.inc"
};

// Table and column names typed by the user reach SQL only when they are plain
// identifiers.
bool IdentificadorSimples(const QString &nome)
{
    // The name must start with a letter or underscore, followed by at most 62 letters, digits,
    // underscores or dollar signs, so names run from 1 to 63 characters. GER_NUMERADOR passes;
    // 1TABELA, an empty name, or a name with a space or semicolon fails. The pattern is compiled
    // once, on the first call.
    static const QRegularExpression simples(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]{0,62}$"));
    return simples.match(nome).hasMatch();
}

int Contagem(const QString &sql, const QVariantList &parametros)
{
    // Reads the first column of the first row as an integer. A query with no row counts as 0, so
    // callers see no row and a zero count alike.
    auto cds = AbreConsultaConexao(sql, parametros);
    return cds->IsEmpty() ? 0 : cds->Fields(0)->AsInteger();
}

} // namespace

// Builds the list in the order of the included names. CopiaParametrosRevenda writes one assignment
// per entry, so each name must be a column of GER_REVENDA.
QStringList TdmGeral::ColunasCopiaRevenda()
{
    QStringList colunas;
    for (const char *c : kColunasCopiadas)
        colunas << Lit(c);
    return colunas;
}

// Binds the hooks of the company, branch, menu and numbering client datasets to this TdmGeral
// instance; each lambda that calls a member captures this.
void TdmGeral::InstalaEventosRevenda()
{
    Cds(QStringLiteral("cdsEmpresa"))->AfterScroll = [this](TDataSet &ds) { cdsEmpresaAfterScroll(ds); };
    TClientDataSet *revenda = Cds(QStringLiteral("cdsRevenda"));
    revenda->BeforeOpen = [this](TDataSet &ds) { cdsRevendaBeforeOpen(ds); };
    revenda->AfterOpen = [](TDataSet &ds) {
        ds.FieldByName(QStringLiteral("CNPJ"))->SetEditMask(QStringLiteral("99\\.999\\.999\\.0000\\-00;0;_"));
        // For the two blocking times, hours and minutes are typed, and the seconds are fixed as
        // the escaped literal 00.
        for (const char *campo : {"HORARIO_BLOQUEIO_INI", "HORARIO_BLOQUEIO_FIM"})
            ds.FieldByName(Lit(campo))->SetEditMask(QStringLiteral("!90:00:\\0\\0;1;_"));
    };
    revenda->AfterInsert = [this](TDataSet &ds) { cdsRevendaAfterInsert(ds); };
    revenda->BeforePost = [this](TDataSet &ds) { cdsRevendaBeforePost(ds); };
    revenda->AfterPost = [this](TDataSet &ds) { cdsRevendaAfterPost(ds); };

    TClientDataSet *menu = Cds(QStringLiteral("cdsMenu"));
    menu->BeforeDelete = [this](TDataSet &ds) { cdsMenuBeforeDelete(ds); };
    menu->BeforePost = [](TDataSet &ds) { cdsMenuBeforePost(ds); };
    Cds(QStringLiteral("cdsMntNumerador"))->BeforePost = [this](TDataSet &ds) { cdsMntNumeradorBeforePost(ds); };
}

// Makes the branch list follow the company row: it closes the branch list and reopens it for the
// company now under the cursor.
void TdmGeral::cdsEmpresaAfterScroll(TDataSet &DataSet)
{
    TClientDataSet *revenda = Cds(QStringLiteral("cdsRevenda"));
    revenda->Close();
    const int empresa = DataSet.FieldByName(QStringLiteral("EMPRESA"))->AsInteger();
    revenda->Params().ParamByName(QStringLiteral("EMPRESA")).valor = empresa;
    // cdsRevendaBeforeOpen overwrites the EMPRESA parameter with the application's company, so the
    // parameter set above would be lost on its own. The application's company is therefore
    // switched to the scrolled one only for the open. Example: the application is on 1 and the
    // cursor moves to 3; SetEmpresa(3) runs, the open loads company 3's branches, and then 1 is
    // restored.
    const int anterior = m_apl->Empresa();
    m_apl->SetEmpresa(empresa);
    try {
        revenda->Open();
    } catch (...) {
        // Restores the application's company even when the open throws, so a failed open never
        // leaves the application on the scrolled company.
        m_apl->SetEmpresa(anterior);
        throw;
    }
    m_apl->SetEmpresa(anterior);
}

// Runs on every open of the branch list, including the open from cdsEmpresaAfterScroll. The
// parameter always ends up as the application's current company.
void TdmGeral::cdsRevendaBeforeOpen(TDataSet &DataSet)
{
    auto &revenda = static_cast<TClientDataSet &>(DataSet);
    VinculaDataSet(revenda, dmGeralServer, true);
    TClientDataSet *empresa = Cds(QStringLiteral("cdsEmpresa"));
    if (!empresa->Active()) {
        // Opening the company list must not scroll the branch list that is opening
        // now.
        const auto rolagem = empresa->AfterScroll;
        empresa->AfterScroll = nullptr;
        empresa->Open();
        // Places the company list on the application's company, so its current row matches the
        // branches about to load.
        empresa->Locate(QStringLiteral("EMPRESA"), {m_apl->Empresa()});
        empresa->AfterScroll = rolagem;
    }
    TParam &p = revenda.Params().ParamByName(QStringLiteral("EMPRESA"));
    p.valor = m_apl->Empresa();
    p.tipo = TFieldType::ftBCD;
}

void TdmGeral::cdsRevendaAfterInsert(TDataSet &DataSet)
{
    TClientDataSet *empresa = Cds(QStringLiteral("cdsEmpresa"));
    // Takes the company from the company list's current row when that list is open and has rows;
    // otherwise it uses the application's company.
    const int codigo = empresa->Active() && !empresa->IsEmpty()
                           ? empresa->FieldByName(QStringLiteral("EMPRESA"))->AsInteger()
                           : m_apl->Empresa();
    // Reads the CNPJ of branch 1 of that company. With no branch 1, the new row's CNPJ starts
    // empty. Otherwise it starts with the base that TAplicacao::BuscaCnpjBase returns, and
    // cdsRevendaBeforePost later requires every branch of the company to share that base.
    auto primeira =
        AbreConsultaConexao(QStringLiteral("select CNPJ from GER_REVENDA where EMPRESA = ? and REVENDA = 1"), {codigo});
    const QString cnpj = primeira->IsEmpty() ? QString() : TAplicacao::BuscaCnpjBase(primeira->Fields(0)->AsString());
    DataSet.FieldByName(QStringLiteral("EMPRESA"))->SetValue(codigo);
    DataSet.FieldByName(QStringLiteral("DTA_PROCESSAMENTO"))->SetValue(AgoraLocal().date());
    // These flags start as N, and the percentage and margin fields below start as 0.
    for (const char *campo : {"DESC_ICMS", "SEPARAR_NOTAS_PECAS_ST", "BLOQ_VENDA_VEIC_NOVO_OS_INT",
                              "BLOQ_VENDA_VEIC_USADO_OS_INT", "CDCI_AUTOMATICO", "ESTPECAS_ST", "SOMA_FRETEPF_ICMRET"})
        DataSet.FieldByName(Lit(campo))->SetAsString(QStringLiteral("N"));
    DataSet.FieldByName(QStringLiteral("CNPJ"))->SetAsString(cnpj);
    for (const char *campo :
         {"PCT_IR", "PCT_IR_SERVICOS_GOVERNO", "PCT_ISSQN", "PCT_PIS", "PCT_COFINS", "MARGEM_LUCRO"})
        DataSet.FieldByName(Lit(campo))->SetValue(0);
    // FindField makes this field optional: a branch dataset without it is left as it is.
    if (TField *conversao = DataSet.FindField(QStringLiteral("EH_ENCERRAMES_CONVERSAO")))
        conversao->SetAsString(QStringLiteral("S"));
}

void TdmGeral::cdsRevendaBeforePost(TDataSet &DataSet)
{
    const QString cnpj = DataSet.FieldByName(QStringLiteral("CNPJ"))->AsString();
    // An invalid CNPJ stops the post here, before any database query, and the row stays in edit
    // for the user to correct.
    if (!ValidaCNPJ(cnpj)) {
        MensagemDlg(QStringLiteral("CNPJ informado não é válido."), TMsgDlgType::mtWarning, mbOK);
        throw EAbortaSilencioso();
    }
    const QString raiz = TAplicacao::BuscaCnpjBase(cnpj);
    // Compares the new base with the base of every branch already stored for the company,
    // including the edited row's stored value; the first mismatch aborts. Example: if the stored
    // branches have base A and the typed CNPJ has base B, the post fails at the first row read.
    auto outras = AbreConsultaConexao(QStringLiteral("select CNPJ from GER_REVENDA where EMPRESA = ?"),
                                      {DataSet.FieldByName(QStringLiteral("EMPRESA"))->Value()});
    for (outras->First(); !outras->Eof(); outras->Next()) {
        if (TAplicacao::BuscaCnpjBase(outras->Fields(0)->AsString()) != raiz) {
            MensagemDlg(
                QStringLiteral("[Erro 2011] Parte inicial do CNPJ deve ser igual em todas as revendas cadastradas."),
                TMsgDlgType::mtError, mbOK);
            throw EAbortaSilencioso();
        }
    }
    TField *flychat = DataSet.FindField(QStringLiteral("USA_INTEGRACAO_FLYCHAT"));
    // With the flag at S, every missing setting is gathered first so that one warning lists them
    // all. A dataset without the flag field skips this check.
    if (flychat && flychat->AsString() == QLatin1String("S")) {
        QString faltam;
        if (DataSet.FieldByName(QStringLiteral("TIPO_TRANSACAO_FLYCHAT"))->AsString().isEmpty())
            faltam += QStringLiteral("Tipos de Transação na aba FlyChats.\r\n");
        if (DataSet.FieldByName(QStringLiteral("USUARIO_FLYCHAT"))->AsInteger() == 0)
            faltam += QStringLiteral("Usuário na aba FlyChats.\r\n");
        if (DataSet.FieldByName(QStringLiteral("VENDEDORES_FLYCHAT"))->AsString().isEmpty())
            faltam += QStringLiteral("Vendedores na aba FlyChats.\r\n");
        if (DataSet.FieldByName(QStringLiteral("DEPARTAMENTO_FLYCHAT"))->AsInteger() == 0)
            faltam += QStringLiteral("Departamento na aba FlyChats.\r\n");
        if (!faltam.isEmpty()) {
            MensagemDlg(QStringLiteral("ATENÇÃO. É necessário informar os campos abaixo: \r\n") + faltam,
                        TMsgDlgType::mtWarning, mbOK);
            throw EAbortaSilencioso();
        }
    }
    // True when the field's value differs from the value it had before this edit.
    const auto mudou = [&DataSet](const char *campo) {
        const TField *f = DataSet.FieldByName(Lit(campo));
        return f->OldValue() != f->Value();
    };
    // The stamp uses the application's current company and branch, not the edited row's, and it
    // runs before the row is saved.
    if (mudou("COEF_PADRAO_VORNCOMMERCE") || mudou("PRECIFICACAO_VORNCOMMERCE"))
        AtualizaDataPrecoEcommerce();
    // The audit runs last, so it only sees rows that passed every check above.
    AuditaAntesGravar(DataSet, QStringLiteral("GER_REVENDA"), {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA")});
}

void TdmGeral::cdsRevendaAfterPost(TDataSet &DataSet)
{
    // The executive-information branch link belongs to a screen this program
    // never creates: nothing to refresh.
    const int empresa = DataSet.FieldByName(QStringLiteral("EMPRESA"))->AsInteger();
    // The key and the head-office flag are read before PadraoAfterPost, so the steps below use the
    // values of the row just posted.
    const int revenda = DataSet.FieldByName(QStringLiteral("REVENDA"))->AsInteger();
    const bool matriz = DataSet.FieldByName(QStringLiteral("EMPRESA_REVENDA_MATRIZ"))->AsString() == QLatin1String("S");
    PadraoAfterPost(DataSet);
    // A branch the database refused stays in edit: nothing may follow from a row
    // that was not saved.
    if (DataSet.State() != TDataSetState::dsBrowse)
        return;
    // A single statement over the whole table sets S on this row and N on every other row of every
    // company, so exactly one head office remains. Example: posting company 2, branch 5 with S
    // leaves only (2, 5) marked.
    if (matriz)
        dmConexao->ExecutaDML(QStringLiteral("update GER_REVENDA set EMPRESA_REVENDA_MATRIZ = case when EMPRESA = ? "
                                             "and REVENDA = ? then 'S' else 'N' end"),
                              QVariantList{empresa, revenda});
    // Each company that EmpresasDuplicacao returns for this company receives this branch's
    // settings. This runs on every successful post, whether or not the copied settings changed.
    for (const int destino : TdmFuncoesGerais::EmpresasDuplicacao(empresa))
        CopiaParametrosRevenda(empresa, revenda, destino);
}

// Copies the ColunasCopiaRevenda columns from branch PRevenda of the origin company onto the
// branch with the same number in the destination company. A destination without that branch is
// left unchanged. Each dialect keeps its placeholders in the order origin company, branch,
// destination company, so one parameter list serves all three.
void TdmGeral::CopiaParametrosRevenda(int PEmpresaOrigem, int PRevenda, int PEmpresaDestino)
{
    const QStringList colunas = ColunasCopiaRevenda();
    QStringList partes;
    QString sql;
    const QString kind = m_apl->BancoDados();
    if (kind == QLatin1String("ORACLE")) {
        QStringList seleciona, atribui;
        for (const QString &c : colunas) {
            // Oracle updates through a join view, with d as the destination row and o as the
            // origin. For columns A and B, the view selects d.A A_d, o.A A_o, d.B B_d, o.B B_o and
            // sets A_d = A_o, B_d = B_o.
            seleciona << QStringLiteral("d.%1 %1_d, o.%1 %1_o").arg(c);
            atribui << QStringLiteral("%1_d = %1_o").arg(c);
        }
        sql = QStringLiteral("update (select d.EMPRESA EMPRESA_d, d.REVENDA REVENDA_d, o.EMPRESA EMPRESA_o, o.REVENDA "
                             "REVENDA_o, %1 from GER_REVENDA d, GER_REVENDA o where o.EMPRESA = ? and o.REVENDA = ? "
                             "and d.EMPRESA = ? and d.REVENDA = o.REVENDA) set %2")
                  .arg(seleciona.join(QStringLiteral(", ")), atribui.join(QStringLiteral(", ")));
    } else if (kind == QLatin1String("INTERBASE")) {
        // Firebird has no UPDATE ... FROM: one MERGE that only updates an existing
        // row.
        for (const QString &c : colunas)
            partes << QStringLiteral("D.%1 = O.%1").arg(c);
        sql = QStringLiteral("merge into GER_REVENDA D using (select * from GER_REVENDA where EMPRESA = ? and REVENDA "
                             "= ?) O on (D.EMPRESA = ? and D.REVENDA = O.REVENDA) when matched then update set %1")
                  .arg(partes.join(QStringLiteral(", ")));
    } else {
        // The remaining kinds use UPDATE ... FROM, with the origin row as o, matched to the
        // destination on the same REVENDA.
        for (const QString &c : colunas)
            partes << QStringLiteral("%1 = o.%1").arg(c);
        sql = QStringLiteral("update GER_REVENDA set %1 from (select * from GER_REVENDA) o where o.EMPRESA = ? and "
                             "o.REVENDA = ? and GER_REVENDA.EMPRESA = ? and GER_REVENDA.REVENDA = o.REVENDA")
                  .arg(partes.join(QStringLiteral(", ")));
    }
    dmConexao->ExecutaDML(sql, QVariantList{PEmpresaOrigem, PRevenda, PEmpresaDestino});
}

// Returns empty text when the branch does not exist, and the program's folder when the branch
// exists but its DIR_ARQUIVOS is empty.
QString TdmGeral::BuscaDirArquivo(int pfEmpresa, int pfRevenda)
{
    auto cds =
        AbreConsultaConexao(QStringLiteral("select DIR_ARQUIVOS from GER_REVENDA where EMPRESA = ? and REVENDA = ?"),
                            {pfEmpresa, pfRevenda});
    if (cds->IsEmpty())
        return QString();
    const QString pasta = cds->Fields(0)->AsString();
    return pasta.isEmpty() ? PastaPrograma() : pasta;
}

QString TdmGeral::RetornaCNPJAPlicacao() const { return m_apl->CNPJ(); }

// Stamps the time from m_apl->DataHora on three sets of rows: the current company's integrated
// stock items whose INDICE_VORNCOMMERCE is null or 0, its active integrated kits, and the current
// branch's integrated groups.
void TdmGeral::AtualizaDataPrecoEcommerce()
{
    const QVariantList empresaRevenda{m_apl->Empresa(), m_apl->Revenda()};
    const QDateTime agora = FromDateTime(m_apl->DataHora(true, false));
    // Parameters follow the placeholder order: the time, the item's company, then the company and
    // branch of the integrated-item subquery.
    dmConexao->ExecutaDML(
        QStringLiteral(
            "update PEC_ITEM_ESTOQUE set DTA_ALTER_PRECO_ECOMMERCE = ? where EMPRESA = ? and "
            "coalesce(INDICE_VORNCOMMERCE, 0) = 0 and ITEM_ESTOQUE in (select R.ITEM_ESTOQUE from PEC_ITEM_REVENDA R "
            "join PEC_ITENS_INTEGRADOS I on I.EMPRESA = R.EMPRESA and I.REVENDA = R.REVENDA and I.ITEM_ESTOQUE = "
            "R.ITEM_ESTOQUE where R.EMPRESA = ? and R.REVENDA = ? and I.INTEGRADO = 'S')"),
        QVariantList{agora, m_apl->Empresa()} + empresaRevenda);
    dmConexao->ExecutaDML(
        QStringLiteral("update PEC_KIT set DTA_ULTIMA_ALTERACAO = ? where EMPRESA = ? and KIT_ATIVO = 'S' and KIT in "
                       "(select K.KIT from PEC_KITS_INTEGRADOS K where K.EMPRESA = ? and K.INTEGRADO = 'S')"),
        QVariantList{agora, m_apl->Empresa(), m_apl->Empresa()});
    dmConexao->ExecutaDML(
        QStringLiteral("update PEC_GRUPOS_INTEGRADOS set DTA_ALTERACAO = ? where EMPRESA = ? and REVENDA = ?"),
        QVariantList{agora} + empresaRevenda);
}

// Menu and numbering
// -------------------------------------------------------------------------------------------

void TdmGeral::cdsMenuBeforeDelete(TDataSet &DataSet)
{
    const QVariant menu = DataSet.FieldByName(QStringLiteral("MENU"))->Value();
    // The checks run in this order and stop at the first nonzero count: sub-menus, then user
    // groups, then users.
    const struct {
        const char *sql;
        const char *mensagem;
    } verificacoes[] = {
        {"select count(distinct MENU) from GER_MENU where MENU_PAI = ?",
         "Este item de menu possui [%1] sub-menus. Impossível excluir."},
        {"select count(distinct GRUPO) from GER_GRUPO_MENU where MENU = ?",
         "Este item de menu está liberado para [%1] Grupos de Usuários. Impossível excluir."},
        {"select count(distinct USUARIO) from GER_USUARIO_MENU where MENU = ?",
         "Este item de menu está liberado para [%1] Usuários. Impossível excluir."},
    };
    for (const auto &v : verificacoes) {
        const int n = Contagem(Lit(v.sql), {menu});
        if (n > 0) {
            // %1 receives the count; for example, 3 sub-menus give "possui [3] sub-menus".
            MensagemDlg(QString::fromUtf8(v.mensagem).arg(n), TMsgDlgType::mtWarning, mbOK);
            throw EAbortaSilencioso();
        }
    }
    // The audit runs only once no sub-menu, group or user refers to the item.
    AuditoriaBeforeDelete(DataSet);
}

void TdmGeral::cdsMenuBeforePost(TDataSet &DataSet)
{
    const TField *ativo = DataSet.FindField(QStringLiteral("ATIVO"));
    // Only a deactivation is checked, and only active sub-menus count, so an item whose children
    // are all inactive can be deactivated.
    if (ativo && ativo->AsString() == QLatin1String("N")) {
        const int n =
            Contagem(QStringLiteral("select count(distinct MENU) from GER_MENU where MENU_PAI = ? and ATIVO = 'S'"),
                     {DataSet.FieldByName(QStringLiteral("MENU"))->Value()});
        if (n > 0) {
            MensagemDlg(QStringLiteral("Este item de menu possui [%1] sub-menus. Impossível Desativá-lo").arg(n),
                        TMsgDlgType::mtWarning, mbOK);
            // Unlike the other checks in this file, this one cancels the edit before aborting, so
            // the row returns to its stored values instead of staying in edit.
            DataSet.Cancel();
            throw EAbortaSilencioso();
        }
    }
    AuditaAntesGravar(DataSet, QStringLiteral("GER_MENU"), {QStringLiteral("MENU")});
}

// Rejects a PROXIMO_NUMERO that does not exceed the largest number already used in the named table
// and column.
void TdmGeral::cdsMntNumeradorBeforePost(TDataSet &DataSet)
{
    const QString tabela = DataSet.FieldByName(QStringLiteral("TABELA"))->AsString().trimmed();
    const QString numerador = DataSet.FieldByName(QStringLiteral("NUMERADOR"))->AsString().trimmed();
    // GER_USUARIO counts as having the column unless its structure is read successfully below. Any
    // other table starts without it, so a table that cannot be opened skips the number check.
    bool colunaExiste = tabela == QLatin1String("GER_USUARIO");
    bool temEmpresa = false;
    bool temRevenda = false;
    // A name that is no plain identifier counts as a table that cannot be opened:
    // it never reaches SQL.
    if (IdentificadorSimples(tabela)) {
        // A database error while reading the structure keeps the defaults set above.
        try {
            // The condition 1 = 0 returns no rows but still yields the table's fields, which show
            // whether EMPRESA, REVENDA and the numbering column exist.
            auto estrutura = AbreConsultaConexao(QStringLiteral("select * from %1 where 1 = 0").arg(tabela));
            temEmpresa = estrutura->FindField(QStringLiteral("EMPRESA")) != nullptr;
            temRevenda = estrutura->FindField(QStringLiteral("REVENDA")) != nullptr;
            colunaExiste = IdentificadorSimples(numerador) && estrutura->FindField(numerador) != nullptr;
        } catch (const EDatabaseError &) {
        }
    }
    // The numbering column's name is tested again because the GER_USUARIO default is reached
    // without testing it.
    if (colunaExiste && IdentificadorSimples(numerador)) {
        QString sql;
        QVariantList parametros;
        // NUMERO_CUPOM reads the largest ECF note number among the output transactions of the
        // current company and branch, whatever TABELA holds.
        if (numerador == QLatin1String("NUMERO_CUPOM")) {
            sql = QStringLiteral("select max(C.NUMERO_NOTA_FISCAL) NUMERO from FAT_MOVIMENTO_CAPA C join "
                                 "FAT_TIPO_TRANSACAO T on T.TIPO_TRANSACAO = C.TIPO_TRANSACAO where "
                                 "C.SERIE_NOTA_FISCAL = 'ECF' and C.EMPRESA = ? and C.REVENDA = ? and T.TIPO = 'S'");
            parametros = {m_apl->Empresa(), m_apl->Revenda()};
        } else {
            // Example: with TABELA T and NUMERADOR N, a table having both EMPRESA and REVENDA
            // gives select max(N) NUMERO from T where EMPRESA = ? and REVENDA = ?. A table with
            // only REVENDA gets no filter.
            sql = QStringLiteral("select max(%1) NUMERO from %2").arg(numerador, tabela);
            if (temEmpresa && temRevenda) {
                sql += QStringLiteral(" where EMPRESA = ? and REVENDA = ?");
                parametros = {m_apl->Empresa(), m_apl->Revenda()};
            } else if (temEmpresa) {
                sql += QStringLiteral(" where EMPRESA = ?");
                parametros = {m_apl->Empresa()};
            }
        }
        auto maior = AbreConsultaConexao(sql, parametros);
        if (!maior->IsEmpty()) {
            // A null maximum, as from an empty table, counts as 0. Example: a maximum of 150
            // rejects a PROXIMO_NUMERO of 150 or less and accepts 151.
            const double numero = maior->Fields(0)->IsNull() ? 0 : maior->Fields(0)->AsFloat();
            if (numero >= DataSet.FieldByName(QStringLiteral("PROXIMO_NUMERO"))->AsFloat()) {
                MensagemDlg(QStringLiteral("Número menor que o mínimo [%1] aceitável para esta tabela")
                                .arg(maior->Fields(0)->IsNull() ? QStringLiteral("0") : maior->Fields(0)->AsString()),
                            TMsgDlgType::mtWarning, mbOK);
                throw EAbortaSilencioso();
            }
        }
    }
    AuditaAntesGravar(
        DataSet, QStringLiteral("GER_NUMERADOR"),
        {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("NUMERADOR"), QStringLiteral("TABELA")});
}

} // namespace ombrexa
