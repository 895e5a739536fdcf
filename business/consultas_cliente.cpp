// Client look-ups and checks of the business module: the user's companies, branches and brands as selection SQL,
// customer and invoice pictures, the vehicle folders, payment-condition, linked-transaction and tax-code checks.

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/consulta_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/ponte_dll.h"
#include "platform/core/area_trabalho.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "util/filtros_sql.h"
#include "util/mensagens.h"

#include <QDir>
#include <QFileInfo>

namespace ombrexa {


namespace {

// The branches granted to a user for a menu (the brand table joined when asked for).
QString Concedidas(int menu, int usuario, bool comMarca = false)
{
    // Gives the from/where tail with aliases GUM and GR, so callers select GR columns and may
    // append further " and " conditions. User and menu are integers written into the text.
    return QStringLiteral(" from GER_USUARIO_MENU GUM join GER_REVENDA GR on GR.EMPRESA = GUM.EMPRESA and GR.REVENDA = "
                          "GUM.REVENDA") +
           (comMarca ? QStringLiteral(" join GER_MARCA M on M.MARCA = GR.MARCA") : QString()) +
           QStringLiteral(" where GUM.USUARIO = %1 and GUM.MENU = %2").arg(usuario).arg(menu);
}

// Windows separators of the settings become ours; the separator at the end stays as configured.
QString PastaConfigurada(const QString &pasta)
{
    // A copy is changed, so the settings value is kept. Later paths concatenate onto this folder,
    // so the setting must end with its own separator.
    return QString(pasta).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// A name that becomes one piece of a path: it may not climb out of its folder or name a folder of its own.
bool PecaDeCaminhoSegura(const QString &nome)
{
    // Any name holding "..", even inside as in "a..b", is refused. An empty name passes.
    return !nome.contains(QLatin1Char('/')) && !nome.contains(QLatin1Char('\\')) && !nome.contains(QLatin1String(".."));
}

// Counts every comma-separated ending tried, skipped and blank ones included.
constexpr int kMaximoExtensoes = 12;

// The vehicle folder named by a column of VEI_PARAMETRO with a subfolder of its own: missing settings and folders
// are told in dialogs; a missing subfolder is created when the user agrees; the folder then opens on the desktop.
void AbrePastaVeiculo(int empresa, int revenda, const QString &coluna, const QString &subpasta,
                      const QString &semParametro)
{
    // The column name goes into the text, and here it comes only from the two callers' fixed
    // names; company and branch go as parameters. The value is trimmed, so a blank setting counts
    // as missing.
    const QString base =
        PastaConfigurada(dmConexao->ExecutaSQLString(QStringLiteral("select ") + coluna +
                                                         QStringLiteral(" from VEI_PARAMETRO where EMPRESA = ? and "
                                                                        "REVENDA = ?"),
                                                     {empresa, revenda})
                             .trimmed());
    if (base.isEmpty()) {
        MensagemDlg(semParametro, TMsgDlgType::mtInformation, mbOK);
        return;
    }
    // Every failure below shows a dialog and returns, so the folder opens only when all checks
    // pass.
    if (!QFileInfo(base).isDir()) {
        MensagemDlg(QStringLiteral("Diretório [%1] não existe.").arg(base), TMsgDlgType::mtInformation, mbOK);
        return;
    }
    // Reached only once the base folder exists; a chassis or proposal holding a slash or ".."
    // stops here with an error dialog.
    if (!PecaDeCaminhoSegura(subpasta)) {
        MensagemDlg(QStringLiteral("Nome de pasta inválido [%1].").arg(subpasta), TMsgDlgType::mtError, mbOK);
        return;
    }
    // filePath joins base and subfolder with '/', and the subfolder stays one piece, as just
    // checked.
    const QString pasta = QDir(base).filePath(subpasta);
    if (!QFileInfo(pasta).isDir()) {
        if (MensagemDlg(QStringLiteral("Pasta de anexos [%1] não existe. Deseja criar?").arg(pasta),
                        TMsgDlgType::mtConfirmation, mbYesNo) != mrYes)
            return;
        // mkpath also creates missing parents and answers false only if the folder cannot be made.
        if (!QDir().mkpath(pasta)) {
            MensagemDlg(QStringLiteral("Não foi possível criar a pasta [%1].").arg(pasta), TMsgDlgType::mtError, mbOK);
            return;
        }
    }
    AreaTrabalho().Abre(pasta);
}

} // namespace

// User 0, and users whose group from BuscaGrupo is 0, see every branch. Any other user is limited
// to the branches granted for the menu.
bool TdmFuncoesGerais::UsuarioRestrito(int PUsuario)
{
    return PUsuario != 0 && BuscaGrupo(PUsuario) != 0;
}

// The Busca* methods answer SQL text, not data: the full GER_REVENDA list for unrestricted users,
// otherwise the same columns limited through Concedidas.
QString TdmFuncoesGerais::BuscaEmpresaRevendaUsuario(int PMenu, int PUsuario)
{
    if (!UsuarioRestrito(PUsuario))
        return QStringLiteral("select EMPRESA, REVENDA, NOME_FANTASIA from GER_REVENDA order by EMPRESA, REVENDA");
    return QStringLiteral("select GR.EMPRESA, GR.REVENDA, GR.NOME_FANTASIA") + Concedidas(PMenu, PUsuario) +
           QStringLiteral(" order by GR.EMPRESA, GR.REVENDA");
}

// As BuscaEmpresaRevendaUsuario, except that a restricted user also needs a GER_USUARIO_REVENDA
// row for each branch with VISUALIZAR_VENDEDORES = 'S'. Unrestricted users get the full list
// without that filter.
QString TdmFuncoesGerais::BuscaEmpresaRevendaUsuarioVendedorPadrao(int PMenu, int PUsuario)
{
    if (!UsuarioRestrito(PUsuario))
        return QStringLiteral("select EMPRESA, REVENDA, NOME_FANTASIA from GER_REVENDA order by EMPRESA, REVENDA");
    return QStringLiteral("select GR.EMPRESA, GR.REVENDA, GR.NOME_FANTASIA") + Concedidas(PMenu, PUsuario) +
           QStringLiteral(" and exists (select 1 from GER_USUARIO_REVENDA GUR where GUR.USUARIO = GUM.USUARIO and "
                          "GUR.EMPRESA = GR.EMPRESA and GUR.REVENDA = GR.REVENDA and GUR.VISUALIZAR_VENDEDORES = 'S') "
                          "order by GR.EMPRESA, GR.REVENDA");
}

QString TdmFuncoesGerais::BuscaRevendaUsuario(int PMenu, int PUsuario)
{
    // The current company from m_apl is written as an integer into either statement.
    const int empresa = m_apl->Empresa();
    if (!UsuarioRestrito(PUsuario))
        return QStringLiteral("select REVENDA, NOME_FANTASIA from GER_REVENDA where EMPRESA = %1 order by EMPRESA, "
                              "REVENDA")
            .arg(empresa);
    return QStringLiteral("select GR.REVENDA, GR.NOME_FANTASIA") + Concedidas(PMenu, PUsuario) +
           QStringLiteral(" and GR.EMPRESA = %1 order by GR.EMPRESA, GR.REVENDA").arg(empresa);
}

// distinct keeps a company with several granted branches from repeating.
QString TdmFuncoesGerais::BuscaEmpresaUsuario(int PMenu, int PUsuario)
{
    if (!UsuarioRestrito(PUsuario))
        return QStringLiteral("select distinct EMPRESA, RAZAO_SOCIAL from GER_REVENDA order by EMPRESA");
    return QStringLiteral("select distinct GR.EMPRESA, GR.RAZAO_SOCIAL") + Concedidas(PMenu, PUsuario) +
           QStringLiteral(" order by GR.EMPRESA");
}

QString TdmFuncoesGerais::BuscaMarcaUsuario(int PMenu, int PUsuario)
{
    if (!UsuarioRestrito(PUsuario))
        return QStringLiteral("select distinct GR.MARCA, M.NOME_MARCA from GER_REVENDA GR join GER_MARCA M on M.MARCA = "
                              "GR.MARCA order by GR.MARCA");
    // true makes Concedidas join GER_MARCA as M, which the select list needs.
    return QStringLiteral("select distinct GR.MARCA, M.NOME_MARCA") + Concedidas(PMenu, PUsuario, true) +
           QStringLiteral(" order by GR.MARCA");
}

// With PSelecao "N", the user's grants are ignored and PMarca is read as a list for
// MontaClausulaIn. Otherwise PMarca is a single brand quoted by LiteralSQL.
QString TdmFuncoesGerais::BuscaRevendaMarcaUsuario(int PMenu, int PUsuario, const QString &PMarca,
                                                   const QString &PSelecao)
{
    if (PSelecao == QLatin1String("N")) {
        // An empty list of brands selects no branch rather than a broken statement.
        const QString marcas = MontaClausulaIn(QStringLiteral("MARCA"), PMarca, QStringLiteral("in"), 995, true);
        return QStringLiteral("select EMPRESA, REVENDA, NOME_FANTASIA from GER_REVENDA where ") +
               (marcas.isEmpty() ? QStringLiteral("1 = 0") : marcas) + QStringLiteral(" order by EMPRESA, REVENDA");
    }
    if (!UsuarioRestrito(PUsuario))
        return QStringLiteral("select EMPRESA, REVENDA, NOME_FANTASIA from GER_REVENDA where MARCA = ") +
               LiteralSQL(PMarca) + QStringLiteral(" order by EMPRESA, REVENDA");
    return QStringLiteral("select GR.EMPRESA, GR.REVENDA, GR.NOME_FANTASIA") + Concedidas(PMenu, PUsuario) +
           QStringLiteral(" and GR.MARCA = ") + LiteralSQL(PMarca) + QStringLiteral(" order by GR.EMPRESA, GR.REVENDA");
}

// Acts only for an Oracle database and only when NLS_LANG is already set. Traced for a value
// "LANG_TERR.CS": it is upper-cased, the part before the dot is shown, and the variable becomes
// "AMERICAN_AMERICA.CS".
void TdmFuncoesGerais::VerificaNLSLang()
{
    // Here the Oracle client takes its language from the process environment, so that is where it is checked and
    // put right; the client library, loaded later by this process, then reads the corrected value.
    if (m_apl->BancoDados() != QLatin1String("ORACLE") || !qEnvironmentVariableIsSet("NLS_LANG"))
        return;
    const QString valor = qEnvironmentVariable("NLS_LANG").toUpper();
    // A value starting with AMERICAN_AMERICA in any case is left as it is.
    if (valor.left(16) == QLatin1String("AMERICAN_AMERICA"))
        return;
    // Without a dot, the whole value is shown and is also kept as the part after
    // "AMERICAN_AMERICA." below.
    const qsizetype ponto = valor.indexOf(QLatin1Char('.'));
    MensagemDlg(QStringLiteral("O Registro do Windows %1 não está com NLS_LANG configurado corretamente.\r\nCorreto : "
                               "AMERICAN_AMERICA.\"Código Padrão\"\r\nComo está : %2.\"Código Padrão\"\r\nO Registro "
                               "será acertado automaticamente!")
                    .arg(QStringLiteral("(variável de ambiente NLS_LANG)"), ponto < 0 ? valor : valor.left(ponto)),
                TMsgDlgType::mtWarning, mbOK);
    // Runs after the warning is closed. qputenv changes only this process's environment, in upper
    // case.
    qputenv("NLS_LANG", (QStringLiteral("AMERICAN_AMERICA.") + (ponto < 0 ? valor : valor.mid(ponto + 1))).toUtf8());
}

// Sets Cliente to the customer's document number, then opens each existing file that nomeArquivo
// names for the endings in terminacao. When the image settings do not load, it answers true
// without opening anything.
bool TdmFuncoesGerais::VisualizaImagens(int PCliente, const std::function<QString(const QString &)> &nomeArquivo)
{
    if (!CarregaParametrosImagem())
        return true;
    // The largest CPF and the largest CGC are added, each 0 when absent, giving one number that is
    // zero-padded to 14 digits below.
    const auto documento = AbreConsultaConexao(
        QStringLiteral("select coalesce((select max(CPF) from FAT_PESSOA_FISICA where CLIENTE = C.CLIENTE), 0) + "
                       "coalesce((select max(CGC) from FAT_PESSOA_JURIDICA where CLIENTE = C.CLIENTE), 0) from "
                       "FAT_CLIENTE C where C.CLIENTE = ?"),
        {PCliente});
    // A customer not found keeps the number of the last one looked up.
    if (!documento->IsEmpty())
        Cliente = QStringLiteral("%1").arg(documento->Fields(0)->AsLargeInt(), 14, 10, QLatin1Char('0'));
    bool aberto = false;
    int usadas = 0;
    // Endings come from the comma list in terminacao and are tried in order.
    for (const QString &parte : terminacao.split(QLatin1Char(','))) {
        // The count rises before any check, so blank or refused entries also use up the limit.
        if (++usadas > kMaximoExtensoes)
            break;
        // Whatever the branch lists opens ("heic", "docx"); only an ending that would leave the folder is skipped.
        const QString extensao = parte.trimmed();
        if (!PecaDeCaminhoSegura(extensao))
            continue;
        // The callback may answer empty to refuse the ending or the names it joins.
        const QString arquivo = nomeArquivo(extensao);
        // A refused name or a missing file is skipped without any message.
        if (arquivo.isEmpty() || !QFileInfo(arquivo).isFile())
            continue;
        AreaTrabalho().Abre(arquivo);
        aberto = true;
    }
    // True only if at least one file was opened.
    return aberto;
}

bool TdmFuncoesGerais::VisualizaNota(int PCliente, const QString &Pnota, const QString &PSerie)
{
    return VisualizaImagens(PCliente, [&](const QString &extensao) {
        // Checked inside the callback, so a bad note or series skips every ending. The settings
        // still load and Cliente is still set first.
        if (!PecaDeCaminhoSegura(Pnota) || !PecaDeCaminhoSegura(PSerie))
            return QString();
        // The path is the note folder, document number, separador, note, separador, series, '.'
        // and the ending, with no other separator added.
        return PastaConfigurada(dir_imagem_nota_fiscal) + Cliente + separador + Pnota + separador + PSerie +
               QLatin1Char('.') + extensao;
    });
}

bool TdmFuncoesGerais::VisualizaImagemCliente(int PCliente, int PSequencia)
{
    return VisualizaImagens(PCliente, [&](const QString &extensao) {
        // The sequence is an integer, so only the ending needs the check made in VisualizaImagens.
        return PastaConfigurada(dir_imagem_cliente) + Cliente + separador + QString::number(PSequencia) +
               QLatin1Char('.') + extensao;
    });
}

void TdmFuncoesGerais::AbrePastaAnexos(int pfEmpresa, int pfRevenda, const QString &pfChassi)
{
    // A blank chassis opens nothing and shows no message.
    if (pfChassi.trimmed().isEmpty())
        return;
    AbrePastaVeiculo(pfEmpresa, pfRevenda, QStringLiteral("DIR_PASTA_ANEXOS"), pfChassi,
                     QStringLiteral("Diretório da pasta de anexos não informada nos parâmetros de veículos."));
}

void TdmFuncoesGerais::AbrePastaDocVinculados(int PEmpresa, int PRevenda, const QString &PProposta)
{
    // The subfolder is company-branch-proposal, so 1, 2 and "345" give "1-2-345". It still passes
    // the path check in AbrePastaVeiculo.
    AbrePastaVeiculo(PEmpresa, PRevenda, QStringLiteral("DIR_PASTA_DOC_VINCULADO"),
                     QStringLiteral("%1-%2-%3").arg(PEmpresa).arg(PRevenda).arg(PProposta),
                     QStringLiteral("Diretório da Pasta de Documentos Vinculados não informada nos Parâmetros do "
                                    "Veículo."));
}

// Counts the payment rows of a proposal, or of a contact when no proposal is given, joined to
// their conditions for the current company and branch. Any other sPfTipoDeConsulta than D, B or A
// counts every row.
int TdmFuncoesGerais::VerificaCondPagto(const QString &sPfTipoDeConsulta, const QString &sPfNrContato,
                                        const QString &sPfNrProposta)
{
    // With both numbers empty it answers 0 without querying.
    if (sPfNrContato.isEmpty() && sPfNrProposta.isEmpty())
        return 0;
    // A proposal takes precedence: VEI_PAGAMENTO filtered on PROPOSTA, otherwise
    // OFI_FORMA_PAGAMENTO filtered on CONTATO.
    const bool proposta = !sPfNrProposta.isEmpty();
    QString sql = QStringLiteral("select count(*) from ") +
                  (proposta ? QStringLiteral("VEI_PAGAMENTO P") : QStringLiteral("OFI_FORMA_PAGAMENTO P")) +
                  QStringLiteral(" join FAT_CONDICAO_PAGAMENTO FCP on FCP.EMPRESA = P.EMPRESA and FCP.CONDICAO = "
                                 "P.CONDICAO where P.EMPRESA = ? and P.REVENDA = ? and P.") +
                  (proposta ? QStringLiteral("PROPOSTA") : QStringLiteral("CONTATO")) + QStringLiteral(" = ?");
    // "B" gets this filter as well as its own, so it excludes payment type D and also requires
    // credit blocking.
    if (sPfTipoDeConsulta == QLatin1String("D") || sPfTipoDeConsulta == QLatin1String("B"))
        sql += QStringLiteral(" and FCP.TIPO_PAGTO <> 'D' ");
    if (sPfTipoDeConsulta == QLatin1String("B"))
        sql += QStringLiteral(" and FCP.BLOQUEIA_CREDITO = 'S' ");
    if (sPfTipoDeConsulta == QLatin1String("A"))
        sql += QStringLiteral(" and FCP.TIPO_PAGTO IN ('A','B','H','R') ");
    return dmConexao->ExecutaSQLInteger(sql, {m_apl->Empresa(), m_apl->Revenda(), sPfNrContato + sPfNrProposta});
}

// True when the order has no condition of the advance types. Otherwise it is true only when
// sPfChaveRef names such a debit note of the current company and branch, and an empty key gives
// false.
bool TdmFuncoesGerais::AdiantamentoReferenciadoOK(const QString &sPfChaveRef, const QString &sPfNrContato,
                                                  const QString &sPfNrProposta)
{
    if (VerificaCondPagto(QStringLiteral("A"), sPfNrContato, sPfNrProposta) == 0)
        return true;
    return EhNDAntecipacaoPagto(m_apl->Empresa(), m_apl->Revenda(), sPfChaveRef);
}

// Passes when sPfTransacao has no linked types, or the vehicle has no finished note, or the
// vehicle's newest finished note is of a linked type. Otherwise it fills sPfMensErro with the
// linked types and that note's data and answers false.
bool TdmFuncoesGerais::VerificaTransacoesVinculadas(int iPfEmpresa, const QString &sPfVeiculo,
                                                    const QString &sPfTransacao, QString &sPfMensErro)
{
    // Cleared first, so every pass leaves it empty.
    sPfMensErro.clear();
    const auto vinculadas = AbreConsultaConexao(
        QStringLiteral("select V.TIPO_TRANSACAO_VINCULADA, T.DES_TIPO_TRANSACAO from FAT_TIPO_TRANSACAO_VINCULADA V "
                       "join FAT_TIPO_TRANSACAO T on T.TIPO_TRANSACAO = V.TIPO_TRANSACAO_VINCULADA where "
                       "V.TIPO_TRANSACAO = ? order by V.TIPO_TRANSACAO_VINCULADA"),
        {sPfTransacao});
    if (vinculadas->IsEmpty())
        return true;
    const auto notas = AbreConsultaConexao(
        QStringLiteral("select FMC.NUMERO_NOTA_FISCAL, FMC.SERIE_NOTA_FISCAL, FMC.TIPO_TRANSACAO, FMC.DTA_ENTRADA_SAIDA "
                       "from FAT_MOVIMENTO_VEICULO FMV join FAT_MOVIMENTO_CAPA FMC on FMC.EMPRESA = FMV.EMPRESA and "
                       "FMC.REVENDA = FMV.REVENDA and FMC.NUMERO_NOTA_FISCAL = FMV.NUMERO_NOTA_FISCAL and "
                       "FMC.SERIE_NOTA_FISCAL = FMV.SERIE_NOTA_FISCAL and FMC.TIPO_TRANSACAO = FMV.TIPO_TRANSACAO and "
                       "FMC.CONTADOR = FMV.CONTADOR join VEI_VEICULO VV on VV.EMPRESA = FMV.EMPRESA and VV.VEICULO = "
                       "FMV.VEICULO where FMV.EMPRESA = ? and FMV.VEICULO = ? and FMC.STATUS = 'F' order by "
                       "FMC.DTA_PROCESSAMENTO desc"),
        {iPfEmpresa, sPfVeiculo});
    if (notas->IsEmpty())
        return true;
    notas->First();
    // Only the first row decides, which is the newest by DTA_PROCESSAMENTO.
    const QString ultimaTransacao = notas->Fields(2)->AsString();
    QStringList linhas{QStringLiteral("Nota do tipo [") + sPfTransacao +
                           QStringLiteral("] está vinculada as seguintes transações:"),
                       QString()};
    for (vinculadas->First(); !vinculadas->Eof(); vinculadas->Next()) {
        // Returns on the first match, dropping the lines built so far.
        if (vinculadas->Fields(0)->AsString() == ultimaTransacao)
            return true;
        linhas << QStringLiteral("[") + vinculadas->Fields(0)->AsString() + QStringLiteral("] ") +
                      vinculadas->Fields(1)->AsString();
    }
    // A null date prints empty instead of going through AsDateTime.
    const QVariant data = notas->Fields(3)->Value();
    linhas << QString() << QStringLiteral("Última nota emitida para o veículo [") + sPfVeiculo + QStringLiteral("]:")
           << QStringLiteral("-Nota: ") + notas->Fields(0)->AsString()
           << QStringLiteral("-Série: ") + notas->Fields(1)->AsString()
           << QStringLiteral("-Transação: ") + ultimaTransacao
           << QStringLiteral("-Data: ") +
                  (data.isNull() ? QString() : TextoDataHora(ToDateTime(notas->Fields(3)->AsDateTime())))
           << QString() << QStringLiteral("*VERIFIQUE O CADASTRO DE TIPOS DE TRANSAÇÃO*");
    // Lines are joined with CR LF.
    sPfMensErro = linhas.join(QStringLiteral("\r\n"));
    return false;
}

// True when the query finds no row: no entry note of the operation that is not cancelled has a
// situation other than 'A'. An operation with no notes also answers true.
bool TdmFuncoesGerais::NotasOrigemValidadasSefaz(int pfEmpresa, int pfRevenda, int pfOperacao)
{
    return dmConexao
        ->ExecutaSQLString(QStringLiteral("select distinct coalesce(NFE_SITUACAO,'N') from FAT_MOVIMENTO_CAPA where "
                                          "EMPRESA = ? and REVENDA = ? and OPERACAO = ? and STATUS <> 'C' and TIPO_NF = "
                                          "'E' and NFE_SITUACAO <> 'A'"),
                           {pfEmpresa, pfRevenda, pfOperacao})
        .isEmpty();
}

QString TdmFuncoesGerais::BuscaStringNaGer_CST(const QString &sPfImposto, const QString &sPfCOD_CLASSIF_CBSIBS_Atual,
                                               const QString &sPfField)
{
    // The field names a column; anything but a plain name gets the empty answer of a failed look-up.
    if (sPfCOD_CLASSIF_CBSIBS_Atual.isEmpty() || !EhIdentificadorSQL(sPfField))
        return QString();
    // Only the column name enters the text; tax and classification go as parameters.
    return dmConexao->ExecutaSQLString(QStringLiteral("select ") + sPfField +
                                           QStringLiteral(" from GER_CST where IMPOSTO = ? and COD_CLASSIF_TRIB = ?"),
                                       {sPfImposto, sPfCOD_CLASSIF_CBSIBS_Atual});
}

// Answers false when no CFOP row exists for the current company and branch.
bool TdmFuncoesGerais::TestaSomarAoTotalNF(const QString &pCodCFO)
{
    const auto indicador = AbreConsultaConexao(
        QStringLiteral("select coalesce(INDTOT, 1) from FAT_CODFISCAL_OPERACAO where EMPRESA = ? and REVENDA = ? and "
                       "CODFISCAL_OPERACAO = ?"),
        {m_apl->Empresa(), m_apl->Revenda(), pCodCFO});
    // A null INDTOT becomes 1 through coalesce, so it counts toward the total.
    return !indicador->IsEmpty() && indicador->Fields(0)->AsInteger() == 1;
}

} // namespace ombrexa
