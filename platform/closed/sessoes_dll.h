#pragma once

#include "platform/closed/biblioteca_fechada.h"

#include <QMap>
#include <QMutex>

namespace ombrexa {

// What a closed library keeps of one session: opened by its start-up handshake, and the settings and connection
// of the last hand-over.
struct SessaoDLL {
    bool aberta = false;
    bool atualizada = false;
    TAplicacaoDLL aplicacao;
    TSQLConnection *conexao = nullptr;
};

// The sessions of one closed library and the handshake every library answers alike: hand-over, start-up against
// the database version (refused when the library's refusal setting is on), end and the open test. A check on a
// thread of its own reads the sessions while the user-interface thread hands over, hence the lock.
class SessoesDLL {
public:
    explicit SessoesDLL(const QString &biblioteca) : biblioteca_(biblioteca) {}

    void Atualiza(const TAplicacaoDLL &aplicacao, TSQLConnection *conexao, int sessao)
    {
        QMutexLocker trava(&trava_);
        SessaoDLL &s = sessoes_[sessao];
        s.aplicacao = aplicacao;
        s.conexao = conexao;
        s.atualizada = true;
    }

    bool Inicializa(const QString &versaoBD, int sessao)
    {
        if (BibliotecaRecusada(biblioteca_) || !VersaoBancoAceita(versaoBD))
            return false;
        QMutexLocker trava(&trava_);
        sessoes_[sessao].aberta = true;
        return true;
    }

    void Finaliza(int sessao)
    {
        QMutexLocker trava(&trava_);
        sessoes_.remove(sessao);
    }
    bool Aberta(int sessao) const
    {
        QMutexLocker trava(&trava_);
        return sessoes_.value(sessao).aberta;
    }
    SessaoDLL Sessao(int sessao) const
    {
        QMutexLocker trava(&trava_);
        return sessoes_.value(sessao);
    }

    // The session's last hand-over; null when none was made or it handed no connection.
    SessaoDLL *ComConexao(int sessao)
    {
        QMutexLocker trava(&trava_);
        auto it = sessoes_.find(sessao);
        return it == sessoes_.end() || !it->conexao ? nullptr : &*it;
    }

private:
    QString biblioteca_;
    QMap<int, SessaoDLL> sessoes_;
    mutable QMutex trava_;
};

// The sessions of the general library (VXGeral01), shared by its units.
SessoesDLL &SessoesGeral01();

} // namespace ombrexa
