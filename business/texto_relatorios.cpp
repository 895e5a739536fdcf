/*
 * Writes datasets to ";"-separated text files for the report module and the business module, and
 * builds the field list the user picks columns from. Each export first settles a file name: a
 * remembered path, an answer to a question, or a name built from the export folder, processing
 * date and user. It then opens a TArquivoTexto, writes a header of chosen field names, and walks
 * the master dataset. When there is a detail, the export calls the caller's loader for each master
 * row and walks the detail from wherever the loader left it. Chosen fields are those of
 * CamposTabelaMaster and CamposTabelaDetalhe that EncontrouCampo finds. The variants differ in
 * cleaning, line layout and file-name choice.
 */
#include "business/texto_relatorios.h"

#include "app/aplicacao.h"
#include "data/campos_execucao.h"
#include "data/cursor_espera.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_relatorios_kestor.h"
#include "data/vinculo_modulos.h"
#include "platform/core/exception.h"
#include "platform/core/padrao_numerico.h"
#include "platform/db/client_dataset.h"
#include "util/cp1252.h"
#include "util/mensagens.h"
#include "util/numeros.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ombrexa {

namespace {

const QString kCampoOrdem = QStringLiteral("ORDEM");
const QString kCampoNome = QStringLiteral("CAMPO");

// The fields of ds named in lista, in the dataset's order.
QList<TField *> Selecionados(TDataSet &ds, const QString &lista)
{
    QList<TField *> campos;
    for (int i = 0; i < ds.FieldCount(); ++i)
        if (EncontrouCampo(lista, ds.Fields(i)->FieldName()))
            campos << ds.Fields(i);
    return campos;
}

// How a value is cleaned before it goes into a line: nothing is quoted, so a variant that must keep its columns
// takes the separator out.
using Limpeza = QString (*)(const TField &);

QString ComoEsta(const TField &f) { return f.AsString(); }
// "a;b" becomes "ab".
QString SemPontoEVirgula(const TField &f) { return f.AsString().remove(QLatin1Char(';')); }
QString SemQuebras(const TField &f) { return TdmRelatoriosKestor::RemoveCRLF(f.AsString()); }
// Only the vehicle description is known to hold line breaks and separators in the report rows.
QString DescricaoVeiculoLimpa(const TField &f)
{
    if (f.FieldName() != QLatin1String("DES_VEICULO"))
        return f.AsString();
    // Each CR LF pair becomes one blank and each ";" a blank, so "Car\r\nX;Y" gives "Car X Y". A
    // lone LF stays.
    return f.AsString().replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char(';'), u' ');
}

// Names or values, each followed by ";" (or preceded by it, for the detail columns).
QString Nomes(const QList<TField *> &campos, bool separadorAntes)
{
    QString linha;
    for (const TField *f : campos)
        linha += separadorAntes ? QLatin1Char(';') + f->FieldName() : f->FieldName() + QLatin1Char(';');
    return linha;
}

QString Valores(const QList<TField *> &campos, bool separadorAntes, Limpeza limpa)
{
    QString linha;
    for (const TField *f : campos)
        linha += separadorAntes ? QLatin1Char(';') + limpa(*f) : limpa(*f) + QLatin1Char(';');
    return linha;
}

// Every value brings its own ";", so a row of empty values still gives ";;". Only a line built
// from no fields counts as blank.
bool EmBranco(const QString &linha) { return linha.trimmed().isEmpty(); }

// Settings may carry Windows separators.
QString CaminhoLocal(const QString &caminho) { return QString(caminho).replace(QLatin1Char('\\'), QLatin1Char('/')); }

// Empty when there is no application object. Callers treat that the same as having no export
// folder.
QString PastaExportacao() { return Aplicacao() ? Aplicacao()->DirArquivosExportacao() : QString(); }

// The export folder, the processing date without slashes, the user code and ".txt". A folder setting written
// without its final separator still names a file inside it.
QString NomeArquivoPadrao()
{
    // Reached only after PastaExportacao was found non-empty, which implies an application object.
    // User 15 gives ".../<ddMMyyyy>15.txt".
    const TAplicacao *apl = Aplicacao();
    QString pasta = CaminhoLocal(apl->DirArquivosExportacao());
    if (!pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    return pasta + DateOf(apl->DataProcessamento()).toString(QStringLiteral("ddMMyyyy")) +
           QString::number(apl->Usuario()) + QStringLiteral(".txt");
}

// The report module's choice: the remembered path, else asking (and remembering the answer).
bool ArquivoLembrado(QString &lembrado, QString &arquivo)
{
    // Asks only while nothing is remembered. A declined question returns false, and the export
    // stops without a file.
    if (lembrado.isEmpty() && !PerguntaArquivoExportacao(lembrado))
        return false;
    arquivo = lembrado;
    return true;
}

bool ArquivoRelatorio(QString &lembrado, bool temFuncaoWriteLn, QString &arquivo)
{
    // With a write-line function, or with no export folder, the remembered or asked path is used.
    // Otherwise the folder must exist, and the built name also becomes the remembered path.
    if (temFuncaoWriteLn || PastaExportacao().isEmpty())
        return ArquivoLembrado(lembrado, arquivo);
    if (!QFileInfo(CaminhoLocal(PastaExportacao())).isDir()) {
        MensagemDlg(QStringLiteral("Diretório [%1] não existe.").arg(PastaExportacao()), TMsgDlgType::mtWarning,
                    mbOK);
        return false;
    }
    arquivo = lembrado = NomeArquivoPadrao();
    return true;
}

bool ArquivoFuncoesGerais(bool pergunta, QString &arquivo)
{
    // Asks only when asked to or when there is no export folder. Unlike the report module, it
    // remembers nothing.
    if (pergunta || PastaExportacao().isEmpty())
        return PerguntaArquivoExportacao(arquivo);
    arquivo = NomeArquivoPadrao();
    return true;
}

// The export file in the system's code page, every line ended by CR LF. A failure raises EInOutError naming the
// file; lines written before it stay in the file.
class TArquivoTexto {
public:
    // m_nome keeps the name as given, for messages; the file itself is opened at the
    // slash-converted path.
    TArquivoTexto(const QString &nome, bool acrescenta) : m_nome(nome), m_arquivo(CaminhoLocal(nome))
    {
        if (!Abre(acrescenta))
            throw EInOutError(QStringLiteral("Não foi possível criar o arquivo [%1]: %2")
                                  .arg(m_nome, m_arquivo.errorString()));
    }
    // Without raising: false when the file could not be created.
    explicit TArquivoTexto(const QString &nome) : m_nome(nome), m_arquivo(CaminhoLocal(nome)) {}

    bool Abre(bool acrescenta)
    {
        // Append keeps the existing content and Truncate empties it; either one creates a missing
        // file.
        return m_arquivo.open(QIODevice::WriteOnly | (acrescenta ? QIODevice::Append : QIODevice::Truncate));
    }
    bool Existe() const { return m_arquivo.exists(); }

    void Linha(const QString &texto)
    {
        const QByteArray bytes = CodificaCp1252(texto + QStringLiteral("\r\n"));
        // A write of fewer bytes than encoded, or a failed write, raises. The lines already
        // written stay in the file.
        if (m_arquivo.write(bytes) != bytes.size())
            throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo [%1]: %2")
                                  .arg(m_nome, m_arquivo.errorString()));
    }

    void Fecha()
    {
        // Flushed first because close reports no failure, so a failed final write is still seen.
        const bool gravou = m_arquivo.flush();
        m_arquivo.close();
        if (!gravou)
            throw EInOutError(QStringLiteral("Não foi possível fechar o arquivo [%1].").arg(m_nome));
    }

private:
    QString m_nome;
    QFile m_arquivo;
};

void AvisaGerado(const QString &arquivo)
{
    MensagemDlg(QStringLiteral("Arquivo Texto [%1] gerado.").arg(arquivo), TMsgDlgType::mtInformation, mbOK);
}

// Stores the loader where the screen expects it and calls it through that field.
void CarregaDetalhe(GetFuncaoCarregaTabelaDetalhe &campo, const GetFuncaoCarregaTabelaDetalhe &funcao)
{
    // An empty loader is stored but not called, so the detail keeps its current rows.
    campo = funcao;
    if (campo)
        campo();
}

TDataSet &Detalhe(TDataSet *dts)
{
    // Raises when a detail export is asked for without a detail dataset.
    if (!dts)
        throw Exception(QStringLiteral("Tabela de detalhe não informada para o arquivo texto."));
    return *dts;
}

struct CamposExportados {
    QList<TField *> master;
    QList<TField *> detalhe;
};

// The header of a master-and-detail export: the chosen master names, then, when the export has a detail (comDetalhe
// true), the detail is loaded once and a second line holds its chosen names.
CamposExportados CabecalhoMestreDetalhe(TArquivoTexto &arquivo, TDataSet &master, const QString &camposMaster,
                                        bool comDetalhe, TDataSet *detalhe, const QString &camposDetalhe,
                                        const std::function<void()> &carrega)
{
    // The loader runs once here, before the detail's fields are read for the header line.
    CamposExportados campos{Selecionados(master, camposMaster), {}};
    arquivo.Linha(Nomes(campos.master, false));
    if (comDetalhe) {
        carrega();
        campos.detalhe = Selecionados(Detalhe(detalhe), camposDetalhe);
        arquivo.Linha(Nomes(campos.detalhe, true));
    }
    return campos;
}

QString FormataDetalhe(double valor)
{
    // The replace turns a decimal comma into a point, so "12,50" becomes "12.50".
    return AplicaPadraoNumerico(valor, QStringLiteral("##0.00")).replace(QLatin1Char(','), QLatin1Char('.'));
}

// A value of the dual-taxation line prorated to the quantity of the entry; non-positive values and a movement
// without quantity give 0.
QString ValorProporcional(double valor, double quantidadeMovto, double quantidadeDuasTributacoes)
{
    if (valor <= 0 || quantidadeMovto == 0)
        return FormataDetalhe(0);
    // Value 100, movement quantity 4 and dual quantity 1 give 100 / 4 * 1 = "25.00". The result is
    // rounded by Arredonda(-2, …) before formatting.
    return FormataDetalhe(Arredonda(-2, valor / quantidadeMovto * quantidadeDuasTributacoes));
}

} // namespace

void CriaDatasetCamposArquivo(TClientDataSet &cdsCamposArquivo)
{
    // Closing the dataset and clearing its indexes lets it be rebuilt from scratch on every call.
    // The unique ORDEM index lets each field position appear once.
    cdsCamposArquivo.Close();
    cdsCamposArquivo.ClearIndexes();
    cdsCamposArquivo.DefineCampos({{kCampoOrdem, TFieldType::ftInteger, 0}, {kCampoNome, TFieldType::ftString, 40}});
    cdsCamposArquivo.AddIndex(QStringLiteral("Primario"), kCampoOrdem, true);
    cdsCamposArquivo.SetIndexFieldNames(kCampoOrdem);
    cdsCamposArquivo.CreateDataSet();
}

void CarregaCamposArquivo(TClientDataSet &cdsCamposArquivo, TDataSet &dtsTabela)
{
    for (int i = 0; i < dtsTabela.FieldCount(); ++i) {
        const TField *f = dtsTabela.Fields(i);
        // Fields whose constraint message is "NAO MOSTRA", or whose names start with QUEBRA, are
        // not offered. ORDEM keeps the field's index in dtsTabela, so skipped fields leave gaps.
        if (f->ConstraintErrorMessage() == QLatin1String("NAO MOSTRA") ||
            f->FieldName().startsWith(QLatin1String("QUEBRA")))
            continue;
        cdsCamposArquivo.Append();
        cdsCamposArquivo.FieldByName(kCampoOrdem)->SetValue(i);
        cdsCamposArquivo.FieldByName(kCampoNome)->SetValue(f->FieldName());
        cdsCamposArquivo.Post();
    }
}

// A and B give "'A','B'"; an empty list gives an empty string.
QString ListaCamposArquivo(const QStringList &nomes)
{
    QStringList aspas;
    for (const QString &n : nomes)
        aspas << QLatin1Char('\'') + n + QLatin1Char('\'');
    return aspas.join(QLatin1Char(','));
}

// Report module ---------------------------------------------------------------------------------------------------

void TdmRelatoriosKestor::CriaDatasetCamposArquivo()
{
    ombrexa::CriaDatasetCamposArquivo(*Cds(QStringLiteral("cdsCamposArquivo")));
}

bool TdmRelatoriosKestor::EncontrouCampo(const QString &lista, const QString &Campo)
{
    return ombrexa::EncontrouCampo(lista, Campo);
}

QString TdmRelatoriosKestor::RemoveCRLF(const QString &pLinha)
{
    return QString(pLinha).remove(QLatin1Char('\r')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

void TdmRelatoriosKestor::GeraTextoRelatorios(TDataSet &dtsTabelaMaster, bool TabelaDetalhe,
                                              TDataSet *dtsTabelaDetalhe,
                                              const GetFuncaoCarregaTabelaDetalhe &FuncaoCarregaTabelaDetalhe,
                                              bool EscreveDetalheVazio, const TFunWriteLn &FuncaoWriteLn)
{
    QString nome;
    // Any write-line function forces the remembered or asked path.
    if (!ArquivoRelatorio(sPvNomeDiretorio, static_cast<bool>(FuncaoWriteLn), nome))
        return;
    TArquivoTexto arquivo(nome, false);
    const auto [master, detalhe] = CabecalhoMestreDetalhe(
        arquivo, dtsTabelaMaster, CamposTabelaMaster, TabelaDetalhe, dtsTabelaDetalhe, CamposTabelaDetalhe,
        [&] { CarregaDetalhe(vGetFuncaoCarregaTabelaDetalhe, FuncaoCarregaTabelaDetalhe); });
    for (dtsTabelaMaster.First(); !dtsTabelaMaster.Eof(); dtsTabelaMaster.Next()) {
        // Unless EscreveDetalheVazio is set, a master row whose detail loads empty is skipped.
        // Otherwise the detail is loaded here and loaded again below for writing.
        if (TabelaDetalhe && !EscreveDetalheVazio) {
            CarregaDetalhe(vGetFuncaoCarregaTabelaDetalhe, FuncaoCarregaTabelaDetalhe);
            if (dtsTabelaDetalhe->IsEmpty())
                continue;
        }
        // Only DES_VEICULO is cleaned. The write-line text goes right after the last ";".
        QString linha = Valores(master, false, DescricaoVeiculoLimpa);
        if (FuncaoWriteLn)
            linha += FuncaoWriteLn(dtsTabelaMaster);
        arquivo.Linha(linha);
        if (!TabelaDetalhe)
            continue;
        CarregaDetalhe(vGetFuncaoCarregaTabelaDetalhe, FuncaoCarregaTabelaDetalhe);
        // Walks the detail from the loader's position, so rows before it are not written.
        for (; !dtsTabelaDetalhe->Eof(); dtsTabelaDetalhe->Next()) {
            const QString linhaDetalhe = Valores(detalhe, true, ComoEsta);
            // Skipped only when no detail field was chosen.
            if (!EmBranco(linhaDetalhe))
                arquivo.Linha(linhaDetalhe);
        }
    }
    // Closed before the notice. A write failure raises before this point and leaves a partial
    // file.
    arquivo.Fecha();
    AvisaGerado(nome);
}

void TdmRelatoriosKestor::GeraTextoRelatorios(TDataSet &dtsTabelaMaster, bool, const TFunWriteLn &FuncaoWriteLn,
                                              bool FazAppend, bool ExibeMensagem)
{
    QString nome;
    if (!ArquivoRelatorio(sPvNomeDiretorio, static_cast<bool>(FuncaoWriteLn), nome))
        return;
    // With FazAppend set, existing content is kept and no header is written, so several calls
    // build one file under one header.
    TArquivoTexto arquivo(nome, FazAppend);
    const QList<TField *> master = Selecionados(dtsTabelaMaster, CamposTabelaMaster);
    if (!FazAppend)
        arquivo.Linha(Nomes(master, false));
    for (dtsTabelaMaster.First(); !dtsTabelaMaster.Eof(); dtsTabelaMaster.Next()) {
        // SemQuebras keeps any ";" inside values.
        QString linha = Valores(master, false, SemQuebras);
        if (FuncaoWriteLn)
            linha += FuncaoWriteLn(dtsTabelaMaster);
        arquivo.Linha(linha);
    }
    arquivo.Fecha();
    if (ExibeMensagem)
        AvisaGerado(nome);
}

void TdmRelatoriosKestor::GeraTextoRelatoriosUmaLinha(TDataSet &dtsTabelaMaster, bool TabelaDetalhe,
                                                      TDataSet *dtsTabelaDetalhe,
                                                      const GetFuncaoCarregaTabelaDetalhe &FuncaoCarregaTabelaDetalhe,
                                                      int iLcNumeroOpcional, bool pRepeteCapa)
{
    QString nome;
    if (!ArquivoRelatorio(sPvNomeDiretorio, false, nome))
        return;
    TArquivoTexto arquivo(nome, false);
    const QList<TField *> master = Selecionados(dtsTabelaMaster, CamposTabelaMaster);
    QList<TField *> detalhe;
    // Without a detail, no header line is written.
    if (TabelaDetalhe) {
        CarregaDetalhe(vGetFuncaoCarregaTabelaDetalhe, FuncaoCarregaTabelaDetalhe);
        detalhe = Selecionados(Detalhe(dtsTabelaDetalhe), CamposTabelaDetalhe);
        // Detail fields D1 and D2 give ";D1;D2;". With master field M and two repeats, the header
        // is "M;;D1;D2;;D1;D2;;". A negative count repeats nothing, and pRepeteCapa repeats once.
        const QString grupo = Nomes(detalhe, true) + QLatin1Char(';');
        arquivo.Linha(Nomes(master, false) + grupo.repeated(pRepeteCapa ? 1 : qMax(0, iLcNumeroOpcional)) +
                      QLatin1Char(';'));
    }
    for (dtsTabelaMaster.First(); !dtsTabelaMaster.Eof(); dtsTabelaMaster.Next()) {
        const QString capa = Valores(master, false, ComoEsta);
        if (!TabelaDetalhe) {
            // With pRepeteCapa set and no detail, no row is written.
            if (!pRepeteCapa && !EmBranco(capa))
                arquivo.Linha(capa);
            continue;
        }
        CarregaDetalhe(vGetFuncaoCarregaTabelaDetalhe, FuncaoCarregaTabelaDetalhe);
        QString linha = capa;
        // Without pRepeteCapa, every detail row is appended to one line per master row. With it,
        // each detail row gets its own line that starts with the master values.
        for (; !dtsTabelaDetalhe->Eof(); dtsTabelaDetalhe->Next()) {
            const QString colunas = Valores(detalhe, true, ComoEsta) + QLatin1Char(';');
            if (!pRepeteCapa) {
                linha += colunas;
            } else if (!EmBranco(capa + colunas)) {
                arquivo.Linha(capa + colunas);
            }
        }
        if (!pRepeteCapa && !EmBranco(linha))
            arquivo.Linha(linha);
    }
    arquivo.Fecha();
    AvisaGerado(nome);
}

// Business module -------------------------------------------------------------------------------------------------

void TdmFuncoesGerais::CriaDatasetCamposArquivo()
{
    ombrexa::CriaDatasetCamposArquivo(*Cds(QStringLiteral("cdsCamposArquivo")));
}

void TdmFuncoesGerais::GeraTextoRelatorios(TDataSet &dtsTabelaMaster, bool TabelaDetalhe,
                                           TDataSet *dtsTabelaDetalhe,
                                           const GetFuncaoCarregaTabelaDetalhe &FuncaoCarregaTabelaDetalhe)
{
    QString nome;
    if (!ArquivoFuncoesGerais(false, nome))
        return;
    TArquivoTexto arquivo(nome, false);
    const auto [master, detalhe] = CabecalhoMestreDetalhe(
        arquivo, dtsTabelaMaster, CamposTabelaMaster, TabelaDetalhe, dtsTabelaDetalhe, CamposTabelaDetalhe,
        [&] { CarregaDetalhe(vGetFuncaoCarregaTabelaDetalhe, FuncaoCarregaTabelaDetalhe); });
    for (dtsTabelaMaster.First(); !dtsTabelaMaster.Eof(); dtsTabelaMaster.Next()) {
        // Both master and detail values lose their ";" and are each followed by one.
        arquivo.Linha(Valores(master, false, SemPontoEVirgula));
        if (!TabelaDetalhe)
            continue;
        CarregaDetalhe(vGetFuncaoCarregaTabelaDetalhe, FuncaoCarregaTabelaDetalhe);
        for (; !dtsTabelaDetalhe->Eof(); dtsTabelaDetalhe->Next())
            arquivo.Linha(Valores(detalhe, false, SemPontoEVirgula));
    }
    arquivo.Fecha();
    AvisaGerado(nome);
}

namespace {

// Closes the file itself, so callers show only the notice afterwards.
void GravaSoMaster(TDataSet &dtsTabelaMaster, const QString &campos, TArquivoTexto &arquivo)
{
    const QList<TField *> master = Selecionados(dtsTabelaMaster, campos);
    arquivo.Linha(Nomes(master, false));
    for (dtsTabelaMaster.First(); !dtsTabelaMaster.Eof(); dtsTabelaMaster.Next())
        arquivo.Linha(Valores(master, false, SemPontoEVirgula));
    arquivo.Fecha();
}

} // namespace

void TdmFuncoesGerais::GeraTextoRelatorios(TDataSet &dtsTabelaMaster, bool)
{
    // A preset path that is not blank is used as it is, and no folder or question is involved.
    QString nome = CaminhoeNomeArquivo.trimmed();
    if (nome.isEmpty() && !ArquivoFuncoesGerais(false, nome))
        return;
    // The non-raising constructor lets two failures be told apart. If the file exists, it raises
    // EInOutError. If it is missing, a permission message is shown and the export aborts silently.
    TArquivoTexto arquivo(nome);
    if (!arquivo.Abre(false)) {
        if (arquivo.Existe())
            throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo [%1].").arg(nome));
        MensagemDlg(QStringLiteral("[Erro 2633] Erro na verificação de Permissão de Leitura e Escrita. O usuário "
                                   "logado não tem permissão para efetuar gravações em : [%1]. \r\n Verifique a "
                                   "permissão e tente novamente.")
                        .arg(nome),
                    TMsgDlgType::mtError, mbOK);
        throw EAbortaSilencioso();
    }
    GravaSoMaster(dtsTabelaMaster, CamposTabelaMaster, arquivo);
    AvisaGerado(nome);
}

void TdmFuncoesGerais::GeraTextoRelatorios(TDataSet &dtsTabelaMaster, bool, bool PedeNomeArquivo)
{
    QString nome;
    if (!ArquivoFuncoesGerais(PedeNomeArquivo, nome))
        return;
    {
        // The wait cursor and the file both end with this block, so the file is closed before the
        // notice appears.
        TCursorEspera ampulheta;
        TArquivoTexto arquivo(nome, false);
        GravaSoMaster(dtsTabelaMaster, CamposTabelaMaster, arquivo);
    }
    AvisaGerado(nome);
}

// Fourteen values are prorated by the entry's quantity; the two rates are only formatted.
void TdmFuncoesGerais::GeraCamposParaTabelaDetalhe(
    double pQuantidadeMovto, double pQtdPecPecaDuasTributacoes, double pValorICMS_Outros, double pAliqICMS_Outros,
    double pBaseICMS_Outros, double pOutros, double pIsento, double pValorICMS, double pAliqICMS, double pBaseICMS,
    double pValorICMSRet, double pBaseICMSRet, double pBasePis, double pValorPis, double pBaseCofins,
    double pValorCofins, double pCustoComICMSret, double pCustoSemICMSret, QString &pValorICMS_Outros_str,
    QString &pAliqICMS_Outros_str, QString &pBaseICMS_Outros_str, QString &pOutros_str, QString &pIsento_str,
    QString &pValorICMS_str, QString &pAliqICMS_str, QString &pBaseICMS_str, QString &pValorICMSRet_str,
    QString &pBaseICMSRet_str, QString &pBasePis_Str, QString &pValorPis_str, QString &pBaseCofins_str,
    QString &pValorCofins_str, QString &pCustoComICMSret_str, QString &pCustoSemICMSret_str)
{
    const auto proporcional = [&](double valor) {
        return ValorProporcional(valor, pQuantidadeMovto, pQtdPecPecaDuasTributacoes);
    };
    pValorICMS_Outros_str = proporcional(pValorICMS_Outros);
    // Rates skip the non-positive check, so a negative rate keeps its sign.
    pAliqICMS_Outros_str = FormataDetalhe(pAliqICMS_Outros);
    pBaseICMS_Outros_str = proporcional(pBaseICMS_Outros);
    pOutros_str = proporcional(pOutros);
    pIsento_str = proporcional(pIsento);
    pValorICMS_str = proporcional(pValorICMS);
    pAliqICMS_str = FormataDetalhe(pAliqICMS);
    pBaseICMS_str = proporcional(pBaseICMS);
    pValorICMSRet_str = proporcional(pValorICMSRet);
    pBaseICMSRet_str = proporcional(pBaseICMSRet);
    pBasePis_Str = proporcional(pBasePis);
    pValorPis_str = proporcional(pValorPis);
    pBaseCofins_str = proporcional(pBaseCofins);
    pValorCofins_str = proporcional(pValorCofins);
    pCustoComICMSret_str = proporcional(pCustoComICMSret);
    pCustoSemICMSret_str = proporcional(pCustoSemICMSret);
}

} // namespace ombrexa
