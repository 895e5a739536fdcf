#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ombrexa {

class TAplicacao;
class TdmConexao;
class TNotaFiscalEletronica;
class TSQLDataSet;
enum class TFalhaBanco;

// How the task's query reaches the invoice's header on Firebird.
enum class TAcessoCapa {
    ChaveDeAcesso, // through an index on NFE_CHAVE_ACESSO alone (any other kind of database: its own planner's choice)
    Revenda,       // no such index: through the primary key (company, branch, ...) and any index on the entry date
};

// Which of the invoice's relations Firebird finds a row of by the row's own key (RDB$DB_KEY): a table, which reads the
// row directly. Through a view every such look reads the view's tables whole, and a view over a selectable procedure
// has no row key at all: a view's rows are found by the invoice's keys.
struct TChavesDiretas {
    bool capa = false;
    bool item = false;
    bool veiculo = false;
};

// How the task's statements are written for one database.
struct TFormaConsulta {
    TAcessoCapa acesso = TAcessoCapa::ChaveDeAcesso;
    TChavesDiretas chaves;
    QString bancoDados = QStringLiteral("INTERBASE");
};

// What one run of the update task works on.
struct TFiltroAtualizacao {
    QString pasta;           // the folder of the XML files, as typed (Windows separators accepted)
    QDate dataIni;           // entry-date range; a missing date matches no invoice
    QDate dataFim;
    QList<int> revendas;     // branches of the logged-on company
    // Entries (ChaveEntrada) an earlier copy of the same job kept in the folder: not tried again.
    QList<QByteArray> jaMantidos;
    // An earlier copy of the same job had rows written and kept by the database: a document the database refuses now
    // is refused for its own data, not by a rule that refuses every write. A document whose rows were all filled
    // already proves nothing of that.
    bool jaGravou = false;
};

// The update task's work without its window: for each XML file of the folder, find the inbound invoice by its
// access key, fill XPROD_XML of its parts and vehicle rows where still empty, then move the file to
// "XMLLidos" or "XMLNaoLidos" and report one log line. Each file's row updates commit together, and the file
// moves only after its changes are committed.
class TAtualizaXProd {
public:
    static constexpr int kLimiteArquivos = 50;

    TAtualizaXProd(TdmConexao &conexao, TAplicacao &aplicacao);
    ~TAtualizaXProd();

    std::function<void(const QString &linha)> AdicionaLog;
    // Progress: a title and the bar's range/position; called with maximo 0 to hide it.
    std::function<void(const QString &texto, int posicao, int maximo)> Progresso;
    // Lets the window repaint between files.
    std::function<void()> ProcessaMensagens;
    // Asked before each file: a non-empty answer (the reason, for the log) stops the run there, so the file in
    // hand always finishes or rolls back first.
    std::function<QString()> Interrompe;

    // Where one file ended up.
    enum class TDestino {
        Lidos,      // done, in "XMLLidos"
        NaoLidos,   // not done by the document's fault, in "XMLNaoLidos"
        NaoMovido,  // handled, but the move failed: it stays in the folder
        Mantido,    // not the document's fault (the database failed, the invoice is held by another transaction,
                    // the file could not be opened or read, or it was replaced after it was read): it stays in the
                    // folder for the next run
        Sumido,     // it left the folder by other hands (deleted, the folder renamed) before it could be moved
        Retido,     // the database refused its writes while no file of the job had been done: it waits, unmoved,
                    // until one is (the refusal was then the document's own) or the job has tried every file (then
                    // it was the database's)
        Ausente,    // it left the folder before it could be read: nothing was done, and nothing is left to do
    };
    // Told as each file of ProcessaXMLs settles (ignorado: it went to "XMLNaoLidos" matching no invoice), so what a
    // run did is known file by file, also of a run that never gets to its end.
    std::function<void(TDestino destino, bool ignorado)> Assentado;

    struct Resultado {
        int processados = 0;       // files handled in this run
        int movidos = 0;           // of them, files that left the folder
        int lidos = 0;             // of those, files in "XMLLidos"
        int ignorados = 0;         // and files in "XMLNaoLidos" as matching no invoice of the period and branches
        int naoMovidos = 0;        // files whose move failed
        int mantidos = 0;          // files left in the folder by no fault of theirs (TDestino::Mantido)
        int sumidos = 0;           // files that were no longer in the folder when they were to be moved
        bool bancoPerdido = false; // the connection stopped answering (the run ended before its last file), or the
                                   // database refused the writes of every file of the run
        QString interrupcao;       // the reason Interrompe gave, when it stopped the run
        QString erroPasta;         // the folder could not be listed: the cause (nothing was touched)
        bool loteCheio = false;    // kLimiteArquivos files left the folder: others may wait for the next copy
        QList<QByteArray> mantidas; // ChaveEntrada of each file kept in the folder (TDestino Mantido, NaoMovido)
        bool gravou = false;       // rows were written, committed and read back filled, in this run or an earlier
                                   // copy of the job
        int retidos = 0;           // files refused before anything of the job was written, left in the folder when
                                   // the run was cut short: the next copy or run tries them again
    };
    // Handles the folder's "*.xml" entries in name order until kLimiteArquivos of them have left the folder (a file kept
    // in it, or one whose move failed, does not count, so none holds back the files behind it): every one gets its log
    // line, also one whose name is not valid UTF-8 and one that is no regular file (a named pipe, a link to one, a
    // device), which is refused without waiting on it and moved to "XMLNaoLidos". The folder and the two subfolders
    // must exist (the window validates them first).
    Resultado ProcessaXMLs(const TFiltroAtualizacao &filtro);
    // Handles one file: reads it, then does its database work and moves it (ProcessaXMLs does the same per file,
    // reading the next files ahead).
    TDestino ProcessaArquivo(const QString &arquivo, const TFiltroAtualizacao &filtro);

    static QString NormalizaPasta(const QString &pasta);
    static QString DirXMLLidos(const QString &pasta);
    static QString DirXMLNaoLidos(const QString &pasta);
    static int ContaXMLs(const QString &pasta);
    // A file name as the log shows it: control characters escaped, so no name can break or forge a line.
    static QString NomeNoLog(const QString &nome);
    // The same for a name as the file system holds it: valid UTF-8 decoded, any other byte written as "\xE7".
    static QString NomeNoLog(const QByteArray &nome);

    // A folder entry as it was looked at: the file that was read is the one moved, not a new delivery that took its
    // name meanwhile. A file deleted and written anew under its name may get the same inode back, so the change time
    // (to the nanosecond) and the size tell it apart too.
    struct Entrada {
        quint64 dispositivo = 0;
        quint64 inode = 0;
        qint64 mudancaSegundos = 0;
        qint64 mudancaNanossegundos = 0;
        qint64 tamanho = 0;
        bool conhecida = false;
        bool operator==(const Entrada &) const = default;
        // The same file, whatever happened to its name: a rename changes the change time, never the inode or size.
        bool MesmoArquivo(const Entrada &outra) const
        {
            return dispositivo == outra.dispositivo && inode == outra.inode && tamanho == outra.tamanho;
        }
    };
    // A folder entry's key, as TFiltroAtualizacao::jaMantidos lists it: device, inode, size and change time, so a file
    // written anew under a kept file's name (which may get its inode back) is not taken for the kept one.
    static QByteArray ChaveEntrada(const Entrada &entrada);

private:
    // What reading one file gives before any database work: its note, or the log line that refuses the file.
    // Files are named by the file system's own bytes, so a name that is not valid UTF-8 is still found again.
    struct Leitura {
        QByteArray arquivo;
        std::unique_ptr<TNotaFiscalEletronica> nota;
        QString recusa;
        TDestino destino = TDestino::NaoLidos; // of a refused file: Mantido or Sumido when it could not be read
        Entrada entrada;
    };
    // Touches nothing but the file and the new note, so the next files can be read on another thread while the
    // current one is in the database.
    static Leitura LeArquivo(const QByteArray &arquivo);
    TDestino ProcessaLeitura(Leitura &leitura, const TFiltroAtualizacao &filtro);

    struct LinhaNota;
    struct Capa;
    // The invoice as a statement read it: its headers (one, unless the database has two alike) and the rows the
    // database joins to them. A row whose series or transaction type is not its header's byte for byte (a collation
    // that calls 'A' and 'a' equal) is the header's all the same, unless another header has the row's key texts
    // exactly: then it is that one's, and not listed.
    struct NotaLida {
        QList<Capa> capas;
        QList<LinhaNota> linhas;
    };
    // The statement's rows straight from the connection (in its transaction, when one is open), on a dataset kept for
    // the statement, with no client dataset between.
    NotaLida LeNota(std::unique_ptr<TSQLDataSet> &sds, const QString &comando, const QVariantList &parametros);
    // The invoice for the document, in the write's transaction: false when none matches the filter.
    bool BuscaNotaEntrada(TNotaFiscalEletronica &nota, const TFiltroAtualizacao &filtro, NotaLida &lida);
    // The rows an update was run on: each with the key it was found by.
    QList<LinhaNota> AtualizaNota(TNotaFiscalEletronica &nota, const QList<LinhaNota> &linhas);
    // After the commit, the invoice's rows as the database joins them then decide the file's word: every row empty
    // then is named with why, and the file is "OK" only when there is none. Then the file is logged and moved.
    TDestino Conclui(TNotaFiscalEletronica &nota, const QList<Capa> &capas, const QList<LinhaNota> &gravadas,
                     const QByteArray &arquivo);
    // How the statements are written for this database: asked of Firebird once per task object.
    TFormaConsulta Forma();
    // The query for the filter's number of branches and the header's path, built again only when either changes.
    const QString &ConsultaNotaEntrada(const TFiltroAtualizacao &filtro);
    // A failed statement: the file goes to "XMLNaoLidos" when the failure is the document's own; when the database
    // no longer answers, or answers but refuses what every document needs, it stays in the folder for the next run,
    // and so do the files after it. A document refused before any file of the run was done is held (TDestino::Retido).
    TDestino FalhaDoBanco(TNotaFiscalEletronica &nota, const QString &erro, TFalhaBanco falha,
                          const QByteArray &arquivo);
    // Settles the held files: to "XMLNaoLidos" once a file of the job was done; at the end of a job that tried every
    // file and wrote none, a rule of the database refused every write, and they stay in the folder for the next run.
    // A run cut short leaves them to the next copy or run.
    void ResolveRetidos(Resultado &r);
    // Logs the file's line and moves it to "XMLLidos" or "XMLNaoLidos", when its name still holds the file that was
    // read; a move that fails, or a file replaced meanwhile, adds a second line.
    TDestino RegistraEMoveXML(qint64 nNF, const QString &mensagem, TDestino destino,
                              const QByteArray &arquivo);
    void Registra(qint64 nNF, const QString &mensagem);

    bool m_bancoPerdido = false;
    bool m_ignorado = false; // the file in hand matched no invoice
    bool m_bancoRecusa = false; // the database answers but refuses what every file needs
    QString m_paradaNoBanco;    // the stop that cut the database work of the file in hand
    bool m_gravou = false;      // a file of the job had rows written, committed and read back filled
    // A held file by name and identity alone, with what its line will say.
    struct Retido {
        QByteArray arquivo;
        Entrada entrada;
        QString erro;
        qint64 nNF = 0;
    };
    std::vector<Retido> m_retidos;
    Entrada m_lido; // the entry of the file in hand, as it was read
    QString m_consulta;
    int m_revendasDaConsulta = -1;
    QString m_censo;
    std::optional<TFormaConsulta> m_forma; // the database's answer, once it gave one
    std::unique_ptr<TSQLDataSet> m_sdsBusca; // the invoice query's rows
    std::unique_ptr<TSQLDataSet> m_sdsCenso; // the census's

    TdmConexao &m_conexao;
    TAplicacao &m_apl;
};

// The task's query for one invoice by its access key: the recipient's CNPJ, the key, the company, the branches
// (one "?" each) and the date range.
QString ConsultaNotaEntrada(int revendas, const TFormaConsulta &forma = {});
// The invoice's rows as the database joins them to its header, the header found by its own row key where it has one
// (one "?"), else by its six keys, the series and transaction type given in the bytes the task's query read them in.
QString CensoNotaEntrada(const TFormaConsulta &forma = {});

// Empty as the database compares XPROD_XML: null, '' and blanks only (a CHAR column reads back padded).
bool XProdVazio(const QString &xprod);

// The description of the product at the row's position, or an empty text when the row already has one or the
// position is not a product of the document (1-based).
QString BuscaXProdOrdem(const TNotaFiscalEletronica &nota, const QString &xprodAtual, int ordem);

} // namespace ombrexa
