#pragma once

#include <QFileInfo>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace ombrexa {

// Reads the files given, in order, on a thread of its own, a few documents ahead of the caller: the next ones are
// read while the current one is in the database, and the caller takes the results in the same order.
//
// The thread reads until it is kDocumentos documents or kBytes of files ahead, then sleeps until the caller has
// taken all but one of them: waking a sleeping thread is a system call, worth saving on every file. A file's size
// counts once it is read, so the file that brings it to kBytes is the last one read ahead: a large document is held
// ahead at most once.
//
// The job must share nothing with the caller's thread but what it returns. Files are named by QString paths or by
// the file system's own bytes (QByteArray), which keep a name that is not valid UTF-8.
template <class Resultado, class Arquivo = QString>
class Antecipacao {
public:
    static constexpr qsizetype kDocumentos = 4;
    static constexpr qint64 kBytes = qint64(1) << 20;

    Antecipacao(QList<Arquivo> arquivos, std::function<Resultado(const Arquivo &)> trabalho)
        : m_arquivos(std::move(arquivos)), m_trabalho(std::move(trabalho)), m_linha([this] { Laco(); })
    {
    }
    Antecipacao(const Antecipacao &) = delete;
    Antecipacao &operator=(const Antecipacao &) = delete;
    // A file being read is waited for; what was read and not taken is dropped, and nothing more is read.
    ~Antecipacao()
    {
        {
            std::lock_guard<std::mutex> trava(m_trava);
            m_fim = true;
        }
        m_sinalLinha.notify_one();
        m_linha.join();
    }

    // The result of the next file, or what reading it threw. Asking past the last file is a fault of the caller,
    // reported instead of waiting for ever.
    Resultado Espera()
    {
        std::unique_lock<std::mutex> trava(m_trava);
        if (m_entregues >= m_arquivos.size())
            throw std::logic_error("Antecipacao::Espera: todos os arquivos já foram entregues");
        m_sinalChamador.wait(trava, [this] { return !m_fila.empty(); });
        Item item = std::move(m_fila.front());
        m_fila.pop_front();
        m_bytes -= item.bytes;
        ++m_entregues;
        if (m_linhaDorme && PodeRetomar())
            m_sinalLinha.notify_one();
        trava.unlock();
        if (item.falha)
            std::rethrow_exception(item.falha);
        return std::move(*item.resultado);
    }

    // Hands a result back to be destroyed on the reading thread the next time it runs, instead of on the caller's:
    // a note is many small objects to free. What is still waiting when this object goes is freed with it.
    void Descarta(Resultado &&resultado)
    {
        std::lock_guard<std::mutex> trava(m_trava);
        m_descarte.push_back(std::move(resultado));
    }

private:
    struct Item {
        std::optional<Resultado> resultado;
        std::exception_ptr falha;
        qint64 bytes = 0;
    };

    // Far enough ahead to stop reading, and back near the caller to start again (both under the lock).
    bool Adiante() const { return !m_fila.empty() && (m_fila.size() >= kDocumentos || m_bytes >= kBytes); }
    bool PodeRetomar() const { return !Adiante() && m_fila.size() <= 1; }

    void Laco()
    {
        std::unique_lock<std::mutex> trava(m_trava);
        for (const Arquivo &arquivo : m_arquivos) {
            if (Adiante()) {
                m_linhaDorme = true;
                m_sinalLinha.wait(trava, [this] { return m_fim || PodeRetomar(); });
                m_linhaDorme = false;
            }
            if (m_fim)
                return;
            std::vector<Resultado> descarte = std::exchange(m_descarte, {});
            trava.unlock();
            descarte.clear();
            Item item;
            item.bytes = Tamanho(arquivo);
            try {
                item.resultado.emplace(m_trabalho(arquivo));
            } catch (...) {
                item.falha = std::current_exception();
            }
            trava.lock();
            m_bytes += item.bytes;
            m_fila.push_back(std::move(item));
            m_sinalChamador.notify_one();
        }
    }

    static qint64 Tamanho(const QString &arquivo) { return QFileInfo(arquivo).size(); }
    static qint64 Tamanho(const QByteArray &arquivo)
    {
        struct stat info;
        return ::stat(arquivo.constData(), &info) == 0 ? qint64(info.st_size) : 0;
    }

    const QList<Arquivo> m_arquivos;
    const std::function<Resultado(const Arquivo &)> m_trabalho;
    std::mutex m_trava;
    std::condition_variable m_sinalLinha;    // the reading thread sleeps on it
    std::condition_variable m_sinalChamador; // the caller waits on it for the next result
    std::deque<Item> m_fila;
    std::vector<Resultado> m_descarte;
    qint64 m_bytes = 0;
    qsizetype m_entregues = 0;
    bool m_linhaDorme = false;
    bool m_fim = false;
    std::thread m_linha; // last: it starts once everything above is built
};

} // namespace ombrexa
