/* A twin written in C from docs/protocol.md alone, as anyone's program in another language would be:
 * plain records, one window with the two buttons and the list box, the plain report. The runner's tests
 * press it, bench it and count its phases' instructions by the names callgrind gives C functions.
 *
 *     twin [--budget N]    entries per tree of the bench press (100000)
 */
#define _POSIX_C_SOURCE 200809L

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kLongestName = 8, kLongestCommand = 65536, kPasses = 10, kListingBudget = 100, kMissedSearches = 20 };

struct entry {
  char name[kLongestName + 1];
  int is_list;
  struct entry* parent;
  struct entry** children;
  int count;
  int capacity;
};

static struct entry* root;
static int remaining;

/* The list box: its lines, each owned. */
static char** lines;
static int line_count;
static int line_capacity;

static void* allocated(size_t size) {
  void* memory = malloc(size);
  if (memory == NULL) {
    fputs("twin: out of memory\n", stderr);
    exit(1);
  }
  return memory;
}

static void add_line(const char* text) {
  if (line_count == line_capacity) {
    line_capacity = line_capacity == 0 ? 64 : 2 * line_capacity;
    char** grown = realloc(lines, (size_t)line_capacity * sizeof *lines);
    if (grown == NULL) {
      fputs("twin: out of memory\n", stderr);
      exit(1);
    }
    lines = grown;
  }
  lines[line_count] = allocated(strlen(text) + 1);
  strcpy(lines[line_count++], text);
}

static void clear_lines(void) {
  for (int i = 0; i < line_count; ++i) {
    free(lines[i]);
  }
  line_count = 0;
}

static struct entry* new_entry(struct entry* list, int is_list) {
  struct entry* made = allocated(sizeof *made);
  memset(made, 0, sizeof *made);
  made->is_list = is_list;
  made->parent = list;
  if (list != NULL) {
    if (list->count == list->capacity) {
      list->capacity = list->capacity == 0 ? 4 : 2 * list->capacity;
      struct entry** grown = realloc(list->children, (size_t)list->capacity * sizeof *grown);
      if (grown == NULL) {
        fputs("twin: out of memory\n", stderr);
        exit(1);
      }
      list->children = grown;
    }
    list->children[list->count++] = made;
  }
  return made;
}

/* One step of growth: 1 to 25 children, each a sub-list with a chance of 1 in 10 a level, grown at once;
 * each counts against the budget once its own sub-tree is grown. */
static void grow(struct entry* list, int level) {
  const int children = rand() % 25 + 1;
  for (int i = 0; i < children; ++i) {
    char name[kLongestName + 1];
    const int length = rand() % kLongestName + 1;
    for (int k = 0; k < length; ++k) {
      name[k] = (char)('a' + rand() % 26);
    }
    name[length] = '\0';
    struct entry* child = new_entry(list, rand() % (10 * level) == 0);
    strcpy(child->name, name);
    if (child->is_list) {
      grow(child, level + 1);
    }
    if (--remaining < 1) {
      return;
    }
  }
}

static void free_entry(struct entry* entry) {
  for (int i = 0; i < entry->count; ++i) {
    free_entry(entry->children[i]);
  }
  free(entry->children);
  free(entry);
}

/* The phases' functions, which an edition file names for callgrind: fill, find, release. Each is kept
 * out of line, so that callgrind sees it called by its name: a function the compiler inlined into its
 * caller is never entered. */
#define PHASE __attribute__((noinline))

PHASE void fill(int budget) {
  root = new_entry(NULL, 1);
  strcpy(root->name, "C:");
  remaining = budget;
  while (remaining > 0) {
    grow(root, 1);
  }
}

static const struct entry* search(const struct entry* entry, const char* name) {
  if (strcmp(entry->name, name) == 0) {
    return entry;
  }
  for (int i = 0; i < entry->count; ++i) {
    const struct entry* found = search(entry->children[i], name);
    if (found != NULL) {
      return found;
    }
  }
  return NULL;
}

/* The path of the first entry so named, depth first, a list before its children; "" when none is. */
PHASE const char* find(const char* name) {
  static char* path;
  static size_t capacity;
  const struct entry* found = search(root, name);
  if (found == NULL) {
    return "";
  }
  size_t length = 0;
  for (const struct entry* step = found; step != NULL; step = step->parent) {
    length += strlen(step->name) + (step->parent != NULL ? 1 : 0);
  }
  if (length + 1 > capacity) {
    free(path);
    capacity = 2 * (length + 1);
    path = allocated(capacity);
  }
  size_t at = length;
  path[at] = '\0';
  for (const struct entry* step = found; step != NULL; step = step->parent) {
    const size_t size = strlen(step->name);
    at -= size;
    memcpy(path + at, step->name, size);
    if (step->parent != NULL) {
      path[--at] = '\\';
    }
  }
  return path;
}

PHASE void release(void) {
  if (root != NULL) {
    free_entry(root);
    root = NULL;
  }
}

static void list_tree(const struct entry* entry, int level) {
  const size_t indent = 2 * (size_t)(level - 1);
  char* line = allocated(indent + strlen(entry->name) + sizeof " ###");
  memset(line, ' ', indent);
  strcpy(line + indent, entry->name);
  if (entry->is_list) {
    strcat(line, " ###");
  }
  add_line(line);
  free(line);
  for (int i = 0; i < entry->count; ++i) {
    list_tree(entry->children[i], level + 1);
  }
}

/* Output: one JSON object a line, flushed at once. */

static void put_string(const char* text) {
  putchar('"');
  for (const unsigned char* c = (const unsigned char*)text; *c != '\0'; ++c) {
    if (*c == '"' || *c == '\\') {
      printf("\\%c", *c);
    } else if (*c == '\n') {
      fputs("\\n", stdout);
    } else if (*c < 0x20) {
      printf("\\u%04x", *c);
    } else {
      putchar(*c);
    }
  }
  putchar('"');
}

static void end_line(void) {
  puts("}");
  fflush(stdout);
}

static void reply(const char* command) {
  printf("{\"reply\":\"%s\",\"ok\":true", command);
  end_line();
}

static void refuse(const char* command, const char* error) {
  printf("{\"ok\":false,\"command\":");
  put_string(command);
  printf(",\"error\":");
  put_string(error);
  end_line();
}

/* A command line without its line end; 0 at the end of input. A longer line is read to its end and
 * comes back empty, `overlong` set. */
static int read_command(char* line, int* overlong) {
  *overlong = 0;
  if (fgets(line, kLongestCommand + 2, stdin) == NULL) {
    return 0;
  }
  size_t length = strlen(line);
  if (length > 0 && line[length - 1] != '\n' && !feof(stdin)) {
    *overlong = 1;
    int c;
    while ((c = getchar()) != EOF && c != '\n') {
    }
    line[0] = '\0';
    return 1;
  }
  while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) {
    line[--length] = '\0';
  }
  return 1;
}

static const char* kButtons[] = {"bCreateTree", "bBenchCreate"};

static void answer_controls(void) {
  printf(
      "{\"reply\":\"controls\",\"ok\":true,\"controls\":["
      "{\"name\":\"VTForm\",\"class\":\"TForm\",\"kind\":\"window\",\"id\":0,\"caption\":\"C: Vantrel\","
      "\"left\":0,\"top\":0,\"width\":256,\"height\":428,\"tabOrder\":0},"
      "{\"name\":\"bCreateTree\",\"class\":\"TButton\",\"kind\":\"button\",\"id\":0,"
      "\"caption\":\"bCreateTree (100 Entries)\",\"left\":16,\"top\":16,\"width\":185,\"height\":25,"
      "\"tabOrder\":0},"
      "{\"name\":\"bBenchCreate\",\"class\":\"TButton\",\"kind\":\"button\",\"id\":0,"
      "\"caption\":\"bBenchCreate (1 Mio Calls)\",\"left\":16,\"top\":48,\"width\":185,\"height\":25,"
      "\"tabOrder\":1},"
      "{\"name\":\"ListBox1\",\"class\":\"TListBox\",\"kind\":\"listbox\",\"id\":0,\"caption\":\"\","
      "\"left\":8,\"top\":88,\"width\":217,\"height\":297,\"tabOrder\":2}]");
  end_line();
}

static void answer_read(const char* command, const char* control) {
  if (control == NULL || strcmp(control, "ListBox1") != 0) {
    refuse(command, control == NULL ? "read takes one control" : "no list box of that name");
    return;
  }
  printf("{\"reply\":\"read\",\"ok\":true,\"control\":\"ListBox1\",\"lines\":[");
  for (int i = 0; i < line_count; ++i) {
    if (i > 0) {
      putchar(',');
    }
    put_string(lines[i]);
  }
  putchar(']');
  end_line();
}

static int closing;
static int budget = 100000;

static double millis_since(const struct timespec* then, const struct timespec* now) {
  return (double)(now->tv_sec - then->tv_sec) * 1e3 + (double)(now->tv_nsec - then->tv_nsec) / 1e6;
}

static void press_listing(void) {
  release();
  clear_lines();
  fill(kListingBudget);
  list_tree(root, 1);
  release();
}

static void press_bench(void);

/* Answers commands until the input ends or the twin closes; inside a message box (`in_box`), until the
 * box is dismissed too, refusing presses meanwhile. */
static void answer_commands(int in_box) {
  char* line = allocated(kLongestCommand + 2);
  char* command = allocated(kLongestCommand + 2);
  int overlong = 0;
  while (!closing && read_command(line, &overlong)) {
    strcpy(command, line);
    const char* word = strtok(line, " \t");
    const char* argument = word == NULL ? NULL : strtok(NULL, " \t");
    if (overlong || word == NULL) {
      refuse(command, overlong ? "command longer than 65536 bytes" : "empty command");
    } else if (strcmp(word, "read") == 0) {
      answer_read(command, argument);
    } else if (strcmp(word, "controls") == 0) {
      answer_controls();
    } else if (strcmp(word, "close") == 0) {
      reply("close");
      closing = 1;
    } else if (strcmp(word, "dismiss") == 0) {
      if (in_box) {
        reply("dismiss");
        break;
      }
      refuse(command, "no message box is open");
    } else if (strcmp(word, "press") == 0 && in_box) {
      refuse(command, "a message box is open");
    } else if (strcmp(word, "press") == 0) {
      if (argument != NULL && strcmp(argument, kButtons[0]) == 0) {
        press_listing();
      } else if (argument != NULL && strcmp(argument, kButtons[1]) == 0) {
        press_bench();
      } else {
        refuse(command, "press takes a button: bCreateTree or bBenchCreate");
        continue;
      }
      printf("{\"reply\":\"press\",\"ok\":true,\"control\":");
      put_string(argument);
      end_line();
    } else {
      refuse(command, "unknown command");
    }
  }
  /* The end of the input closes an open box, and the twin. */
  if (feof(stdin)) {
    closing = 1;
  }
  free(command);
  free(line);
}

/* The modal box: commands are answered inside it until it is dismissed. */
static void show_message(const char* text) {
  printf("{\"event\":\"message\",\"kind\":\"information\",\"title\":\"C: Vantrel\",\"text\":");
  put_string(text);
  end_line();
  answer_commands(1);
}

static void press_bench(void) {
  static const char* kNames[] = {"a", "ax", "axv", "axve"};
  double construction = 0;
  double search = 0;
  double destruction = 0;
  struct timespec start;
  struct timespec before;
  struct timespec after;
  clear_lines();
  release();
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (int pass = 0; pass < kPasses; ++pass) {
    clock_gettime(CLOCK_MONOTONIC, &before);
    fill(budget);
    clock_gettime(CLOCK_MONOTONIC, &after);
    construction += millis_since(&before, &after);

    clock_gettime(CLOCK_MONOTONIC, &before);
    for (int i = 0; i < 4; ++i) {
      char line[4096 + 16];
      snprintf(line, sizeof line, "Search %s: %s", kNames[i], find(kNames[i]));
      add_line(line);
    }
    for (int i = 0; i < kMissedSearches; ++i) {
      find("X");
    }
    clock_gettime(CLOCK_MONOTONIC, &after);
    search += millis_since(&before, &after);

    clock_gettime(CLOCK_MONOTONIC, &before);
    release();
    clock_gettime(CLOCK_MONOTONIC, &after);
    destruction += millis_since(&before, &after);
  }
  clock_gettime(CLOCK_MONOTONIC, &after);
  char report[256];
  snprintf(report, sizeof report,
           "Construction: %.3f ms\nFind: %.3f ms\nDestruction: %.3f ms\nTotal: %.3f ms\n", construction,
           search, destruction, millis_since(&start, &after));
  show_message(report);
}

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "--budget") == 0 && atoi(argv[2]) > 0) {
    budget = atoi(argv[2]);
  } else if (argc != 1) {
    fputs("usage: twin [--budget N]\n", stderr);
    return 2;
  }
  srand((unsigned)time(NULL));
  printf("{\"event\":\"ready\",\"window\":\"VTForm\",\"caption\":\"C: Vantrel\"");
  end_line();
  answer_commands(0);
  release();
  clear_lines();
  free(lines);
  return 0;
}
