/*
 * Tests the job-file reader. Each case passes XML text through parse(), which reads it from a
 * memory buffer with parse_job and captures what the parser writes to stderr. The case then checks
 * the return code, the tasks collected in file order, and the diagnostics. Malformed input must
 * give ERR_XML_PARSE, and an unknown tag inside a task is ignored without a message. Stray text is
 * reported but skipped. read_job_file is checked first with no file, then with one written inside
 * a TempFolder.
 */
#include "job.h"
#include "temp_folder.h"

#include <boinc/error_numbers.h>
#include <boinc/miofile.h>
#include <gtest/gtest.h>

namespace {

struct Parsed {
    int result;
    std::vector<Task> tasks;
    std::string diagnostics;
};

// Stderr is captured only around the parse_job call, so diagnostics holds exactly what the parser
// printed and nothing else.
Parsed parse(const std::string& text) {
    MIOFILE in;
    in.init_buf_read(text.c_str());
    Parsed parsed;
    testing::internal::CaptureStderr();
    parsed.result = parse_job(in, parsed.tasks);
    parsed.diagnostics = testing::internal::GetCapturedStderr();
    return parsed;
}

TEST(WrapperJobFile, GoodJobKeepsTasksInOrderWithAllFields) {
    Parsed p = parse(R"(<job_desc>
  <task>
    <application>model317</application>
    <stdin_filename>in.txt</stdin_filename>
    <stdout_filename>out.txt</stdout_filename>
    <stderr_filename>err.txt</stderr_filename>
    <command_line>-a -b</command_line>
  </task>
  <!-- the second task has only a program -->
  <task><application>second</application><colour>red</colour></task>
</job_desc>
)");
    ASSERT_EQ(p.result, 0);
    // ASSERT stops the test on a wrong count, so the tasks[0] and tasks[1] reads below never go
    // past the end.
    ASSERT_EQ(p.tasks.size(), 2u);
    const Task& t = p.tasks[0];
    EXPECT_EQ(t.application, "model317");
    EXPECT_EQ(t.stdin_filename, "in.txt");
    EXPECT_EQ(t.stdout_filename, "out.txt");
    EXPECT_EQ(t.stderr_filename, "err.txt");
    EXPECT_EQ(t.command_line, "-a -b");
    EXPECT_EQ(p.tasks[1].application, "second");
    // Fields a task leaves out keep their defaults: an empty command line and a pid of 0.
    EXPECT_EQ(p.tasks[1].command_line, "");
    EXPECT_EQ(p.tasks[1].pid, 0);
    EXPECT_EQ(p.diagnostics, "");
}

TEST(WrapperJobFile, JobWithoutTasksIsValid) {
    Parsed p = parse("<job_desc>\n</job_desc>\n");
    EXPECT_EQ(p.result, 0);
    EXPECT_TRUE(p.tasks.empty());
}

// Every case must give ERR_XML_PARSE, including empty input, a root that is never closed and a
// self-closing root; the streamed text names a failing case.
TEST(WrapperJobFile, MalformedJobsFailWithParseError) {
    const char* cases[] = {
        "",                                                       // empty
        "   \n",                                                  // blank
        "<jobs><task><application>a</application></task></jobs>", // wrong root
        "text first<job_desc></job_desc>",                        // text before the root
        "<job_desc><task><application>a</application></task>",    // cut short after a task
        "<job_desc><task><application>a</appli",                  // cut inside a task
        "<job_desc/>",                                            // empty-element root is not the root tag
    };
    for (const char* text : cases) {
        Parsed p = parse(text);
        EXPECT_EQ(p.result, ERR_XML_PARSE) << '"' << text << '"';
    }
}

TEST(WrapperJobFile, UnexpectedTextIsReportedAndSkipped) {
    Parsed p = parse("<job_desc>stray words<task><application>a</application></task></job_desc>");
    EXPECT_EQ(p.result, 0);
    ASSERT_EQ(p.tasks.size(), 1u);
    // The message, prefix included, is compared character for character, so any change to the
    // parser's wording breaks this check.
    EXPECT_EQ(p.diagnostics, "SCHED_CONFIG::parse(): unexpected text stray words\n");
}

TEST(WrapperJobFile, ReadsTheFileAndReportsAMissingOne) {
    TempFolder folder;
    std::vector<Task> tasks;
    testing::internal::CaptureStderr();
    // With no file present, the result is ERR_FOPEN and the file name goes to stderr; the same
    // tasks vector is reused for the successful read.
    EXPECT_EQ(read_job_file("job.xml", tasks), ERR_FOPEN);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "can't open job file job.xml\n");

    // TempFolder made its folder the current directory, so the relative name job.xml is created
    // and read inside it.
    folder.write("job.xml", "<job_desc><task><application>x</application></task></job_desc>\n");
    EXPECT_EQ(read_job_file("job.xml", tasks), 0);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].application, "x");
}

} // namespace
