// klv-imaging-listen: receives what the "Raio X" command sends and prints it or hands it to a command.
#include "tools/ImagingListener.h"

#include <QCommandLineParser>
#include <QCoreApplication>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(u"klv-imaging-listen"_s);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Recebe os textos de janela e os pokes DDE que o KLV envia aos programas de radiografia e mostra-os,\n"
        u"ou entrega-os a um comando (os bytes na entrada padrão; KLV_KIND, KLV_TARGET, KLV_ITEM e KLV_FORMAT\n"
        u"no ambiente). Sem --window nem --dde escuta MjLinkWndClass e SchickCDR/Xrays."_s);
    parser.addHelpOption();
    parser.addOption({u"window"_s, u"Classe de janela a representar (repetível)."_s, u"CLASSE"_s});
    parser.addOption({u"dde"_s, u"Serviço e tópico DDE a representar (repetível)."_s, u"SERVIÇO/TÓPICO"_s});
    parser.addOption({u"dir"_s,
                      u"Pasta dos sockets (por omissão KLV_IMAGING_SOCKETS, ou XDG_RUNTIME_DIR, ou uma pasta só deste "
                      u"utilizador na pasta temporária)."_s,
                      u"PASTA"_s});
    parser.addOption({u"exec"_s, u"Comando da shell a correr para cada mensagem."_s, u"COMANDO"_s});
    parser.addOption({u"count"_s, u"Termina depois de N mensagens."_s, u"N"_s});
    // process() ends the program itself on --help or on an unknown option.
    parser.process(application);

    tools::ListenerOptions options;
    options.windowClasses = parser.values(u"window"_s);
    // Each --dde is split at its first '/' and both sides must be non-empty: "A/B/C" gives service
    // "A" and topic "B/C", while "/B", "A/" and "AB" exit 2.
    for (const QString& pair : parser.values(u"dde"_s)) {
        const qsizetype slash = pair.indexOf(u'/');
        if (slash <= 0 || slash == pair.size() - 1) {
            err << u"klv-imaging-listen: --dde espera SERVIÇO/TÓPICO, não \"%1\"\n"_s.arg(pair);
            return 2;
        }
        options.dde.append({pair.left(slash), pair.mid(slash + 1)});
    }
    // The defaults apply only when neither option is given; giving only --window leaves the DDE
    // list empty.
    if (options.windowClasses.isEmpty() && options.dde.isEmpty()) {
        options.windowClasses = {u"MjLinkWndClass"_s};
        options.dde = {{u"SchickCDR"_s, u"Xrays"_s}};
    }
    // --dir wins over the environment variable; when neither is set the directory stays empty and
    // the choice is left to the listener.
    options.socketDirectory =
        parser.isSet(u"dir"_s) ? parser.value(u"dir"_s) : qEnvironmentVariable("KLV_IMAGING_SOCKETS");
    options.command = parser.value(u"exec"_s);
    // Without --count the options keep their own default; a given count must be a whole number of
    // at least 1.
    if (parser.isSet(u"count"_s)) {
        bool ok = false;
        options.count = parser.value(u"count"_s).toInt(&ok);
        if (!ok || options.count < 1) {
            err << u"klv-imaging-listen: --count espera um número positivo\n"_s;
            return 2;
        }
    }

    tools::ImagingListener listener(options, out, err);
    // Queued, so a finished signal emitted before exec() starts still ends the event loop once it
    // runs.
    QObject::connect(&listener, &tools::ImagingListener::finished, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    if (!listener.listen())
        return 1;
    // Ready is reported on standard error, leaving standard output to the messages themselves.
    err << u"klv-imaging-listen: pronto\n"_s;
    err.flush();
    return QCoreApplication::exec();
}
