// Helpers of the engine's scan tests: the mails written by Python's email
// package (mails.py), an engine over the in-memory database client with
// what a scan lends its converters, and one mail driven through the
// converters into a result tree that is cleaned up with the helper.
#pragma once

#include "EngineTestSupport.h"

#include "libbase/tests/support/ChildProcess.h"
#include "libconverter/ConverterFactory.h"
#include "libengine/PoolDatabaseClient.h"
#include "libengine/Engine.h"
#include "libengine/EngineConfig.h"
#include "libengine/MemoryDatabaseClient.h"
#include "libengine/ScanRequest.h"
#include "liblinks/LinkExtractorSet.h"
#include "liblinks/LinkStore.h"
#include "libmime/tests/MimeTestSupport.h"
#include "libsdkbase/DynamicVariables.h"
#include "libsdkbase/MemoryManager.h"
#include "libsdkbase/QrlVariables.h"
#include "libnet/posix/DefaultResolver.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libsvproto/tests/FakeSvdbServer.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace tamrix {
namespace engine_test {

// The settings of a pool of the one fake server at the port.
inline svproto::SvdbClientPoolConfig poolSettings(std::uint16_t port)
{
    svproto::SvdbClientPoolConfig config;
    static_cast<svproto::SvdbClientConfig&>(config) = svproto::test::TestKeys::instance().clientConfig();
    config.servers[1].push_back(net::HostPort("127.0.0.1", port));
    return config;
}

using svproto::test::serialized;

// The fake server answering report requests with the file's bytes, and a
// client of it.
class ReportPeer {
public:
    ReportPeer()
        : answerFile(dir.path("answer-2")),
          server({"--answer", "2=" + answerFile}),
          client(net::DefaultSocketFactory::instance(), net::DefaultResolver::instance(),
                 poolSettings(server.started() ? server.port() : svproto::test::closedPort()))
    {
    }
    // The server's answer to one report of the request.
    svproto::ReportResponse answer(const svproto::ReportResponse& answer,
                                   const svproto::ReportRequest& request = svproto::ReportRequest())
    {
        dir.write("answer-2", serialized(answer));
        svproto::ReportResponse received;
        client.report(request, received);
        return received;
    }

    base::test::TempDir dir;
    const std::string answerFile;
    svproto::test::FakeSvdbServer server;
    engine::PoolDatabaseClient client;
};

// The mails of mails.py, written once per test binary.
class PythonMails {
public:
    static const PythonMails& instance()
    {
        static const PythonMails mails;
        return mails;
    }
    bool ok() const { return m_ok; }
    std::string mail(const std::string& name) const { return read(name + ".eml"); }
    // The leaf parts' content types in Python's walk order.
    std::vector<std::string> leaves(const std::string& name) const
    {
        std::istringstream lines(read(name + ".leaves"));
        std::vector<std::string> types;
        for (std::string line; std::getline(lines, line);)
            types.push_back(line);
        return types;
    }

private:
    PythonMails()
    {
        const std::string script = tamrix::test::PythonPeer::besideSource(__FILE__, "mails.py");
        m_ok = tamrix::test::runCommand({"/usr/bin/python3", script, m_dir.path()}).status == 0;
    }
    std::string read(const std::string& file) const
    {
        std::ifstream in(m_dir.path(file), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    base::test::TempDir m_dir;
    bool m_ok;
};

// A working directory inside a scratch directory, beside the "outbreaks"
// directory of its engine's samples.
class WorkDirectory {
public:
    WorkDirectory()
    {
        ::mkdir(root.path("work").c_str(), 0700);
        ::mkdir(root.path("outbreaks").c_str(), 0700);
    }
    std::string path() const { return root.path("work"); }
    std::string path(const std::string& name) const { return root.path("work/" + name); }
    std::string outbreaks() const { return root.path("outbreaks"); }

    base::test::TempDir root;
};

// A result as "<type> <reason> <MIME id> <detail>".
inline std::string resultText(const engine::ScanResult& result)
{
    return result.type.toString(base::STYLE_LOWERCASE) + " " + std::to_string(result.reasonId) + " " +
           result.mimeId + " " + result.detail;
}

// An engine over the in-memory client, in a working directory of its own.
class EngineKit {
public:
    explicit EngineKit(const engine::EngineConfig& settings = engine::EngineConfig())
        : config(withDirectory(settings, work.path())),
          engine(client, config, engineLog(sink)),
          extractors(store, variables),
          factory(extractors, variables, manager, false, false)
    {
    }

    static engine::EngineConfig withDirectory(engine::EngineConfig config, const std::string& directory)
    {
        config.workDirectory = io::Path(directory);
        return config;
    }

    WorkDirectory work;
    RecordingSink sink;
    engine::MemoryDatabaseClient client;
    const engine::EngineConfig config;
    engine::Engine engine;
    sdkbase::DynamicVariableContainer variables;
    const links::LinkStore store;
    const links::LinkExtractorSet extractors;
    sdkbase::MemoryManager manager;
    const converter::ConverterFactory factory;
};

// One mail through prepareConverterData, runConverters and
// finalizeConverterData; the results go with the object.
class DrivenMail {
public:
    DrivenMail(EngineKit& kit, const std::string& text, unsigned int depth = 20)
        : kit(kit), email(mime_test::parsed(text)), tree(new converter::ConverterResult(converter::CONVERTER_MIME))
    {
        std::uint32_t counter = 0;
        kit.engine.prepareConverterData(email, tree.root(), counter, kit.manager, kit.variables);
        kit.engine.runConverters(kit.factory, tree.root(), engine::Engine::Features(), depth);
        request.mailFrom = net::EmailAddress("sender", "example.com");
        request.memoryManager = &kit.manager;
        kit.engine.finalizeConverterData(tree, request, displayNode);
    }
    ~DrivenMail() { kit.engine.cleanupConverterData(tree.root()); }

    const converter::ConverterResult& root() const { return *tree.root().value(); }
    int intVariable(const sdkbase::QrlVariable<int>& variable) const { return root().qrlVariables().get(variable); }
    std::string textVariable(const sdkbase::QrlVariable<std::string>& variable) const
    {
        return root().qrlVariables().get(variable);
    }
    // The MIME part nodes' ids and first buffers' content types in
    // pre-order, leaves only.
    std::vector<std::pair<std::string, std::string>> leaves() const
    {
        std::vector<std::pair<std::string, std::string>> found;
        sdkbase::for_each(tree.root(), [&found](const converter::ResultNode& node) {
            const converter::ConverterResult& result = *node.value();
            if (result.converterType() == converter::CONVERTER_MIME && !result.mimeId().empty())
                found.emplace_back(result.mimeId(), result.entity().contentType());
            return sdkbase::VISIT_CONTINUE;
        });
        return found;
    }

    EngineKit& kit;
    const mime::Email email;
    converter::ResultTree tree;
    engine::ScanRequest request;
    const converter::ResultNode* displayNode = nullptr;
};

} // namespace engine_test
} // namespace tamrix
