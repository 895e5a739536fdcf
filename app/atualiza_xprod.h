#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

namespace ombrexa {

class TAplicacao;
class TdmConexao;
class TNotaFiscalEletronica;

// What one run of the update task works on.
struct TFiltroAtualizacao {
    QString pasta;           // the folder of the XML files, as typed (Windows separators accepted)
    QDate dataIni;           // entry-date range; a missing date matches no invoice
    QDate dataFim;
    QList<int> revendas;     // branches of the logged-on company
};

// The update task's work without its window: for each XML file of the folder, find the inbound invoice by its
// access key, fill XPROD_XML of its parts and vehicle rows where still empty, then move the file to
// "XMLLidos" or "XMLNaoLidos" and report one log line. Each file's row updates commit together, and the file
// moves only after its changes are committed.
class TAtualizaXProd {
public:
    static constexpr int kLimiteArquivos = 50;

    TAtualizaXProd(TdmConexao &conexao, TAplicacao &aplicacao);

    std::function<void(const QString &linha)> AdicionaLog;
    // Progress: a title and the bar's range/position; called with maximo 0 to hide it.
    std::function<void(const QString &texto, int posicao, int maximo)> Progresso;
    // Lets the window repaint between files.
    std::function<void()> ProcessaMensagens;

    struct Resultado {
        int processados = 0;       // files handled in this run (at most kLimiteArquivos)
        int movidos = 0;           // of them, files that left the folder
    };
    // Handles the folder's "*.xml" files, at most kLimiteArquivos of them, in name order. The folder and the two
    // subfolders must exist (the window validates them first).
    Resultado ProcessaXMLs(const TFiltroAtualizacao &filtro);
    // Handles one file; true when it left the folder.
    bool ProcessaArquivo(const QString &arquivo, const TFiltroAtualizacao &filtro);

    static QString NormalizaPasta(const QString &pasta);
    static QString DirXMLLidos(const QString &pasta);
    static QString DirXMLNaoLidos(const QString &pasta);
    static int ContaXMLs(const QString &pasta);

private:
    struct LinhaNota;
    bool BuscaNotaEntrada(TNotaFiscalEletronica &nota, const TFiltroAtualizacao &filtro, QList<LinhaNota> &linhas,
                          QString &erro);
    void AtualizaNota(TNotaFiscalEletronica &nota, const QList<LinhaNota> &linhas);
    bool RegistraEMoveXML(TNotaFiscalEletronica *nota, const QString &mensagem, const QString &destino,
                          const QString &arquivo);

    TdmConexao &m_conexao;
    TAplicacao &m_apl;
};

// The task's query for one invoice by its access key: the recipient's CNPJ, the key, the company, the branches
// (one "?" each), the date range, then the same again for the vehicle rows.
QString ConsultaNotaEntrada(int revendas);

// The description of the product at the row's position, or an empty text when the row already has one or the
// position is not a product of the document (1-based).
QString BuscaXProdOrdem(const TNotaFiscalEletronica &nota, const QString &xprodAtual, int ordem);

} // namespace ombrexa
